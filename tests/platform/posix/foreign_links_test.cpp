// Root working in a directory another user owns, where that user has planted symbolic links
// (and a hard link) at the names the program opens: nothing outside the directory is read,
// written or created, and the refusal says why. Links root made itself keep working.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "platform/posix/printer.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using platform::FileError;
using platform::FileReader;
using platform::PrinterStatus;
using platform::SafeWriter;
using platform::WriteOptions;
using testing_support::readFile;
using testing_support::readFileIfPresent;
using testing_support::TempDir;
using testing_support::writeFile;

// Plain numbers are enough for chown, so no account with these ids has to exist.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// "home" belongs to nobody; "outside" is root's, with a file to protect and a secret.
class ForeignLinks : public ::testing::Test {
  protected:
    // Giving files to another user takes root. A skip in SetUp also keeps the test body from
    // running.
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "needs root: the links must belong to another user than the one "
                            "running the program";
        }
        fs::create_directory("home");
        fs::create_directory("outside");
        // The new owner is what makes home foreign. The tight modes on outside don't hold root
        // back, so what keeps those files unchanged has to be the code under test.
        ASSERT_EQ(::chown("home", kNobody, kNogroup), 0);
        ::chmod("outside", 0700);
        writeFile("outside/victim", "precious");
        writeFile("outside/secret", "root only");
        ::chmod("outside/secret", 0600);
    }

    // A link at name as nobody would plant it.
    static void plant(const fs::path& target, const fs::path& name) {
        // create_symlink fails on a name that exists, while removing an absent name is no error. A
        // link here is removed itself, not its target.
        fs::remove(name);
        // The target is stored as written and resolved from the link's own directory:
        // "../outside/victim" at home/config.sys leads to outside/victim.
        fs::create_symlink(target, name);
        // lchown changes the link; chown would follow it and hand the protected file to nobody.
        ASSERT_EQ(::lchown(name.c_str(), kNobody, kNogroup), 0);
    }

    // Listing the names catches a file created through a link, such as outside/new, which
    // comparing contents would miss. The iterator has no fixed order, hence the sort.
    static void expectOutsideUnchanged(const std::string& what) {
        EXPECT_EQ(readFile("outside/victim"), "precious") << what;
        EXPECT_EQ(readFile("outside/secret"), "root only") << what;
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator("outside")) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"secret", "victim"})) << what;
    }

    TempDir dir;
};

// Bytes are appended, so the caller clears the string between uses. After a failed open the loop's
// first test is false and the reader is not read.
FileError readAll(const fs::path& path, bool regular, std::string& bytes) {
    FileError error = FileError::None;
    FileReader reader =
        regular ? FileReader::openRegular(path, error) : FileReader::open(path, error);
    char chunk[256];
    long n = 0;
    while (error == FileError::None && (n = reader.read(chunk, error)) > 0) {
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    return error;
}

FileError writeWhole(const fs::path& path, WriteOptions options = {}) {
    FileError error = FileError::None;
    SafeWriter writer = SafeWriter::create(path, error, options);
    if (error != FileError::None) {
        return error;
    }
    // The result can be dropped because the writer remembers a failed write and commit returns it.
    writer.write("new content");
    return writer.commit();
}

TEST_F(ForeignLinks, ALinkOfAnotherUserIsNotFollowedAtAnyName) {
    struct Case {
        const char* what;
        const char* target;  // what nobody's link points to
        const char* name;    // where it is planted
        std::function<FileError()> use;
        FileError expected;
    };
    // Declared before the table because its lambdas capture it by reference.
    std::string read;
    // The target outside/new doesn't exist, so following that link would create it. In the home/c
    // cases the last part names root's own file, and the foreign link is the directory before it,
    // so checking just the last part would not be enough.
    const Case cases[] = {
        {"a slot file read as text", "../outside/secret", "home/syscfg.002",
         [&] { return readAll("home/syscfg.002", true, read); }, FileError::ForeignLink},
        {"a copy's source", "/proc/self/cwd/outside/secret", "home/syscfg.001",
         [&] { return readAll("home/syscfg.001", false, read); }, FileError::ForeignLink},
        {"a start-up file replaced", "../outside/victim", "home/config.sys",
         [] { return writeWhole("home/config.sys"); }, FileError::ForeignLink},
        {"a start-up file created", "../outside/new", "home/autoexec.bat",
         [] { return writeWhole("home/autoexec.bat"); }, FileError::ForeignLink},
        {"the menu file replaced", "../outside/victim", "home/bootmenu.da$",
         [] { return writeWhole("home/bootmenu.da$"); }, FileError::ForeignLink},
        {"a directory on the way", "../outside", "home/c",
         [] { return writeWhole("home/c/victim"); }, FileError::ForeignLink},
        {"a directory on the way, reading", "../outside", "home/c",
         [&] { return readAll("home/c/secret", true, read); }, FileError::ForeignLink},
        {"a removal on the way", "../outside", "home/c",
         [] { return platform::removeFile("home/c/victim"); }, FileError::ForeignLink},
        {"a rename on the way", "../outside", "home/c",
         [] { return platform::replaceFile("home/c/victim", "home/taken"); },
         FileError::ForeignLink},
        // A scratch name is the program's own: the link is replaced, never followed.
        {"a scratch file", "../outside/victim", "home/config.000",
         [] { return writeWhole("home/config.000", WriteOptions{.scratch = true}); },
         FileError::None},
    };
    for (const Case& c : cases) {
        // Several cases share home/c, so the link is planted afresh for each.
        plant(c.target, c.name);
        read.clear();
        EXPECT_EQ(c.use(), c.expected) << c.what;
        EXPECT_EQ(read, "") << c.what << ": nothing is read";
        expectOutsideUnchanged(c.what);
        fs::remove(c.name);
    }
}

TEST_F(ForeignLinks, LinksOfThisUserOrRootAreFollowed) {
    // Ownership of the link decides, not of the directory: this one lies in nobody's home but
    // belongs to root, which is also the user running the test.
    fs::create_symlink("../outside/victim", "home/config.sys");  // root's own link
    std::string read;
    EXPECT_EQ(readAll("home/config.sys", true, read), FileError::None);
    EXPECT_EQ(read, "precious");
    EXPECT_EQ(writeWhole("home/config.sys"), FileError::None);
    EXPECT_TRUE(fs::is_symlink("home/config.sys")) << "the link stays";
    // Here the outside file is meant to change, so the unchanged check isn't used.
    EXPECT_EQ(readFile("outside/victim"), "new content");
}

TEST_F(ForeignLinks, AFileWithOtherNamesInTheirDirectoryIsNotRead) {
    // A hard link has no owner of its own; the name leads straight to root's file, so the refusal
    // has to come from the file's link count and owner.
    ASSERT_EQ(::link("outside/secret", "home/syscfg.003"), 0);
    std::string read;
    EXPECT_EQ(readAll("home/syscfg.003", true, read), FileError::SharedDirHardLink);
    EXPECT_EQ(read, "");
    // Their own file with two names is theirs to show.
    writeFile("home/mine", "theirs");
    // This file has two names as well, but it belongs to the directory's owner, so the link count
    // alone must not cause a refusal.
    ASSERT_EQ(::chown("home/mine", kNobody, kNogroup), 0);
    ASSERT_EQ(::link("home/mine", "home/syscfg.004"), 0);
    EXPECT_EQ(readAll("home/syscfg.004", true, read), FileError::None);
    EXPECT_EQ(read, "theirs");
}

// The name swapped for a link after it was checked changes nothing.
TEST_F(ForeignLinks, ANameSwappedAfterTheCheckIsNotUsed) {
    writeFile("home/config.sys", "old");
    FileError error = FileError::None;
    SafeWriter writer = SafeWriter::create("home/config.sys", error);
    ASSERT_EQ(error, FileError::None);
    ASSERT_EQ(writer.write("new"), FileError::None);
    // The name was a regular file when the writer was created, so commit has to look at it again
    // before renaming over it.
    plant("../outside/victim", "home/config.sys");
    EXPECT_EQ(writer.commit(), FileError::ForeignLink);
    EXPECT_TRUE(fs::is_symlink("home/config.sys")) << "the swapped name is left as it is";
    EXPECT_TRUE(testing_support::hiddenNames("home").empty()) << "the temporary file goes";
    expectOutsideUnchanged("a writer");

    writeFile("home/syscfg.001", "slot one");
    FileReader reader = FileReader::openRegular("home/syscfg.001", error);
    ASSERT_EQ(error, FileError::None);
    // The open reader holds the file, not the name. Planting removes the name, and the bytes still
    // come from the old file.
    plant("../outside/secret", "home/syscfg.001");
    char chunk[64];
    const long n = reader.read(chunk, error);
    // A negative count would turn into a huge length, so a failed read is compared as an empty
    // string.
    EXPECT_EQ(std::string(chunk, static_cast<std::size_t>(n > 0 ? n : 0)), "slot one");
    expectOutsideUnchanged("a reader");
}

TEST_F(ForeignLinks, ThePrinterIsNotOpenedThroughTheirLink) {
    plant("../outside/victim", "home/printer.txt");
    // The printer creates a missing file, so opening through this dangling link would make
    // outside/new.
    plant("../outside/new", "home/lpt1.txt");
    for (const char* name : {"home/printer.txt", "home/lpt1.txt"}) {
        // A fresh printer for each name keeps one refusal from affecting the next. Writing after a
        // refused open has to report that there is no printer.
        platform::Printer printer;
        EXPECT_EQ(printer.open(name), PrinterStatus::ForeignLink) << name;
        EXPECT_EQ(printer.write("hard copy\r\n"), PrinterStatus::Unavailable) << name;
    }
    // Printer output is appended, so accepting this name would add text to root's file.
    ASSERT_EQ(::link("outside/victim", "home/hard.txt"), 0);
    platform::Printer printer;
    EXPECT_EQ(printer.open("home/hard.txt"), PrinterStatus::SharedDirHardLink);
    expectOutsideUnchanged("the printer");
}

}  // namespace
