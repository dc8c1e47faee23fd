// What the files layer does against hostile surroundings: planted links at scratch names,
// pipes and devices where text is read, owners and modes of replaced files, a request to end
// the program during a read that may never finish.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.hpp"
#include "platform/stop_request.hpp"
#include "support/stop_request_reset.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using platform::FileError;
using platform::WriteOptions;
using testing_support::readFile;
using testing_support::writeFile;

struct stat statOf(const fs::path& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

FileError writeWhole(const fs::path& path, std::string_view bytes, WriteOptions options = {}) {
    FileError error = FileError::None;
    auto writer = platform::SafeWriter::create(path, error, options);
    if (error != FileError::None) {
        return error;
    }
    error = writer.write(bytes);
    return error != FileError::None ? error : writer.commit();
}

class FileSafety : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    testing_support::StopRequestReset stop;
};

// A link planted at a scratch name is replaced by the new file; what it points to stays.
TEST_F(FileSafety, ScratchWritesReplaceAPlantedLinkAsAName) {
    writeFile("victim", "precious");
    for (const char* name : {"config.000", "chartemp.000", "bootmenu.tmp"}) {
        fs::create_symlink("victim", name);
        ASSERT_EQ(writeWhole(name, "scratch", WriteOptions{.scratch = true}), FileError::None)
            << name;
        EXPECT_EQ(readFile("victim"), "precious") << name;
        EXPECT_TRUE(S_ISREG(statOf(name).st_mode)) << name;
        EXPECT_EQ(statOf(name).st_mode & 0777, 0600u) << name;
        EXPECT_EQ(readFile(name), "scratch") << name;
    }
    fs::create_directory("dir.000");
    EXPECT_EQ(writeWhole("dir.000", "x", WriteOptions{.scratch = true}), FileError::AccessError);
    // An ordinary target keeps its link and is written where the link ends.
    fs::create_symlink("victim", "linked.sys");
    ASSERT_EQ(writeWhole("linked.sys", "new"), FileError::None);
    EXPECT_TRUE(S_ISLNK(statOf("linked.sys").st_mode));
    EXPECT_EQ(readFile("victim"), "new");
}

// Text is read from regular files only; opening a pipe does not wait for its writer.
TEST_F(FileSafety, OnlyRegularFilesAreReadAsText) {
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    fs::create_symlink("/dev/zero", "zero");
    fs::create_directory("sub");
    writeFile("plain", "text");
    struct Case {
        const char* name;
        FileError regular;  // openRegular
        FileError any;      // open, as copy reads its source
    };
    const Case cases[] = {
        {"plain", FileError::None, FileError::None},
        {"pipe", FileError::AccessError, FileError::None},
        {"zero", FileError::AccessError, FileError::None},
        {"sub", FileError::AccessError, FileError::AccessError},
    };
    for (const auto& c : cases) {
        FileError error = FileError::None;
        EXPECT_EQ(platform::FileReader::openRegular(c.name, error).isOpen(),
                  c.regular == FileError::None);
        EXPECT_EQ(error, c.regular) << c.name;
        EXPECT_EQ(platform::FileReader::open(c.name, error).isOpen(), c.any == FileError::None);
        EXPECT_EQ(error, c.any) << c.name;
    }
}

// A read from a pipe whose writer never writes ends soon after a request to end the program;
// a loop of links is a path that cannot be found.
TEST_F(FileSafety, AReadThatNeverEndsStopsOnRequest) {
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    FileError error = FileError::None;
    auto reader = platform::FileReader::open("pipe", error);
    ASSERT_TRUE(reader.isOpen());
    const int writer = ::open("pipe", O_WRONLY);  // held open, never written
    ASSERT_GE(writer, 0);
    std::chrono::steady_clock::time_point requested;  // from the request, not the start
    std::thread asker([&requested] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        requested = std::chrono::steady_clock::now();
        platform::requestStop();
    });
    std::vector<char> chunk(64);
    const long n = reader.read(chunk, error);
    const auto ended = std::chrono::steady_clock::now();
    asker.join();
    ::close(writer);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(error, FileError::Interrupted);
    EXPECT_LT(ended - requested, std::chrono::milliseconds(100));

    fs::create_symlink("loop-b", "loop-a");
    fs::create_symlink("loop-a", "loop-b");
    platform::FileReader::open("loop-a", error);
    EXPECT_EQ(error, FileError::PathNotFound);
    platform::SafeWriter::create("loop-a", error);
    EXPECT_EQ(error, FileError::PathNotFound);
}

// The superuser replacing another user's file leaves it theirs; a file without write
// permission in its mode is refused whoever asks, and so is a device.
TEST_F(FileSafety, ReplacedFilesKeepOwnerAndGroupAndReadOnlyOnesStay) {
    writeFile("config.sys", "old");
    ::chmod("config.sys", 0640);
    const bool root = ::geteuid() == 0;
    const uid_t owner = root ? 65534 : ::geteuid();
    const gid_t group = root ? 65534 : ::getegid();
    if (root) {
        ASSERT_EQ(::chown("config.sys", owner, group), 0);
    }
    ASSERT_EQ(writeWhole("config.sys", "new"), FileError::None);
    EXPECT_EQ(readFile("config.sys"), "new");
    EXPECT_EQ(statOf("config.sys").st_uid, owner);
    EXPECT_EQ(statOf("config.sys").st_gid, group);
    EXPECT_EQ(statOf("config.sys").st_mode & 0777, 0640u);

    for (mode_t mode : {0444, 0400, 0555}) {
        writeFile("locked.sys", "old");
        ::chmod("locked.sys", mode);
        EXPECT_EQ(writeWhole("locked.sys", "new"), FileError::AccessError) << std::oct << mode;
        EXPECT_EQ(readFile("locked.sys"), "old");
        EXPECT_TRUE(platform::writeProtected("locked.sys"));
        ::unlink("locked.sys");
    }
    fs::create_symlink("/dev/null", "device.sys");
    EXPECT_EQ(writeWhole("device.sys", "new"), FileError::AccessError);
    EXPECT_TRUE(S_ISCHR(statOf("/dev/null").st_mode));
}

}  // namespace
