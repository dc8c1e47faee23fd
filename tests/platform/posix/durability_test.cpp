// What reaches the disk, and in which order: a replaced file is flushed before it takes the
// target's name, and the directory after, so that a power cut leaves the old file or the new
// one, never an empty one. The calls are watched from inside the test program: its own fsync
// and rename functions stand in front of the C library's, note each call and pass it on.

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

struct Watch {
    bool on = false;
    std::vector<std::string> calls;  // "fsync NAME", "rename FROM TO", by the files' leaf names
};

Watch& watch() {
    static Watch state;
    return state;
}

std::string leafOfDescriptor(int fd) {
    std::array<char, PATH_MAX> target{};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size() - 1);
    if (length <= 0) {
        return "?";
    }
    const fs::path path(std::string(target.data(), static_cast<std::size_t>(length)));
    return path.filename().empty() ? path.parent_path().filename().string()
                                   : path.filename().string();
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The program's own temporary files all begin so; the tests name them by this alone.
std::string shown(const std::string& leaf) {
    return leaf.rfind(".bootmenu~", 0) == 0 ? "temporary" : leaf;
}

}  // namespace

extern "C" int fsync(int fd) {
    if (watch().on) {
        watch().calls.push_back("fsync " + shown(leafOfDescriptor(fd)));
    }
    static const auto real = next<int (*)(int)>("fsync");
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
    if (watch().on) {
        watch().calls.push_back("rename " + shown(fs::path(from).filename().string()) + " " +
                                fs::path(to).filename().string());
    }
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) {
    if (watch().on) {
        watch().calls.push_back("rename " + shown(fs::path(from).filename().string()) + " " +
                                fs::path(to).filename().string());
    }
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    return real(fromDir, from, toDir, to);
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    if (watch().on) {
        watch().calls.push_back("rename " + shown(fs::path(from).filename().string()) + " " +
                                fs::path(to).filename().string());
    }
    static const auto real =
        next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return real(fromDir, from, toDir, to, flags);
}

extern "C" int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    if (watch().on) {
        watch().calls.push_back("link " + fs::path(from).filename().string() + " " +
                                fs::path(to).filename().string());
    }
    static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    return real(fromDir, from, toDir, to, flags);
}

namespace {

struct Watching {
    Watching() { watch() = Watch{true, {}}; }
    ~Watching() { watch().on = false; }
    std::vector<std::string> calls() const { return watch().calls; }
};

platform::SafeWriter written(const fs::path& target, std::string_view bytes,
                             platform::WriteOptions options = {}) {
    platform::FileError error = platform::FileError::None;
    platform::SafeWriter writer = platform::SafeWriter::create(target, error, options);
    EXPECT_EQ(error, platform::FileError::None);
    EXPECT_EQ(writer.write(bytes), platform::FileError::None);
    return writer;
}

TEST(Durability, AReplacedFileIsFlushedBeforeItsRenameAndTheDirectoryAfter) {
    const testing_support::TempDir dir;
    const std::string folder = dir.path().filename().string();
    testing_support::writeFile("config.sys", "FILES=20\r\n");
    const Watching watching;
    platform::SafeWriter writer = written("config.sys", "FILES=30\r\n");
    ASSERT_EQ(writer.commit(), platform::FileError::None);
    EXPECT_EQ(watching.calls(),
              (std::vector<std::string>{"fsync temporary", "rename temporary config.sys",
                                        "fsync " + folder}));
    EXPECT_EQ(testing_support::readFile("config.sys"), "FILES=30\r\n");
}

TEST(Durability, APairIsWholeOnDiskBeforeEitherOldFileGoes) {
    const testing_support::TempDir dir;
    const std::string folder = dir.path().filename().string();
    testing_support::writeFile("config.sys", "FILES=20\r\n");
    const Watching watching;
    std::vector<platform::SafeWriter> pair;
    pair.push_back(written("autoexec.bat", "@ECHO OFF\r\n"));
    pair.push_back(written("config.sys", "FILES=30\r\n"));
    for (platform::SafeWriter& writer : pair) {
        ASSERT_EQ(writer.stage(), platform::FileError::None);
    }
    std::size_t failed = 0;
    std::vector<std::size_t> inPlace;
    ASSERT_EQ(platform::commitStaged(pair, failed, inPlace), platform::FileError::None);
    EXPECT_EQ(inPlace, (std::vector<std::size_t>{0, 1}));
    // Both flushed and marked complete, the mark made durable, the old config.sys given a
    // second name, then both put in place and made durable.
    EXPECT_EQ(watching.calls(),
              (std::vector<std::string>{
                  "fsync temporary", "fsync temporary",
                  "rename temporary .bootmenu~autoexec.bat.ready-1-2",
                  "rename temporary .bootmenu~config.sys.ready-2-2", "fsync " + folder,
                  "link config.sys .bootmenu~config.sys.old", "rename temporary autoexec.bat",
                  "rename temporary config.sys", "fsync " + folder}));
    EXPECT_EQ(testing_support::readFile("config.sys"), "FILES=30\r\n");
    EXPECT_FALSE(fs::exists(".bootmenu~config.sys.old"));
}

TEST(Durability, TheProgramsOwnScratchFileIsNeverFlushed) {
    const testing_support::TempDir dir;
    const Watching watching;
    platform::SafeWriter writer = written("config.000", "PATH=C:\\DOS\r\n", {.scratch = true});
    ASSERT_EQ(writer.commit(), platform::FileError::None);
    for (const std::string& call : watching.calls()) {
        EXPECT_NE(call.rfind("fsync", 0), 0U) << call;
    }
}

}  // namespace
