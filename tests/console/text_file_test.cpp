/*
 * Exercises numbered text files from opening to closing, against real files in a temporary
 * directory. Writes stay apart from the target until the file is closed, so the tests read the
 * directory before and after closing or abandoning to see which content won. Reads go field by
 * field until the end is reported, and failures are checked for both their message and the line of
 * the caller. A file number is one higher than the index of its slot in the console.
 */
#include "console/text_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/failure.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing_support::entryNames;
using testing_support::readFile;
using testing_support::writeFile;

// Runs each test in a fresh working directory with an empty drive C inside it.
class TextFileTest : public testing::Test {
  protected:
    // The path is relative, so it depends on dir having been built before SetUp runs.
    void SetUp() override { fs::create_directory("drive_c"); }
    // Drops whatever a test left open while the temporary directory still exists; the members are
    // destroyed only after this.
    void TearDown() override { console::abandonFiles(con); }

    // The order of these members matters: con refers to fake, so it is built after it and
    // destroyed before it, and dir outlives both.
    testing_support::TempDir dir;
    platform::FakePlatform fake;
    console::Console con{fake};
};

// The failure a call throws, with the line it was thrown for.
template <typename Call>
console::Failure failureOf(Call call) {
    try {
        call();
    } catch (const console::Failure& failure) {
        return failure;
    }
    // This records the failure without stopping the test, so an empty Failure is returned to let
    // the caller go on; its comparison with a real message then fails too.
    ADD_FAILURE() << "no failure";
    return console::Failure("");
}

TEST_F(TextFileTest, WrittenLinesReplaceTheFileAtClose) {
    writeFile("menu.dat", "old content\r\n");
    console::openWrite(con, "menu.dat", 1);
    console::writeLine(con, 1, "abc");
    // With the comma, quote and blank the line is 1003 characters. It must come back unchanged:
    // not quoted, split or trimmed at its end.
    std::string longLine(1000, 'q');
    longLine += ",\" ";
    console::writeText(con, 1, longLine);
    console::writeLineEnd(con, 1);
    // Until it is closed the file keeps its old content.
    EXPECT_EQ(readFile("menu.dat"), "old content\r\n");

    console::closeFiles(con, {1});
    EXPECT_EQ(readFile("menu.dat"), "abc\r\n" + longLine + "\r\n");
    // The full listing shows that no working file stays behind next to the target.
    EXPECT_EQ(entryNames("."), (std::vector<std::string>{"drive_c", "menu.dat"}));
}

TEST_F(TextFileTest, WritingAbcGivesFiveBytes) {
    console::openWrite(con, "new.txt", 2);
    console::writeLine(con, 2, "abc");
    console::closeFiles(con, {2});
    EXPECT_EQ(readFile("new.txt"), "abc\r\n");
}

TEST_F(TextFileTest, AbandonedWriteKeepsTheOldFile) {
    writeFile("bootmenu.da$", "keep me\r\n");
    console::openWrite(con, "bootmenu.da$", 3);
    console::writeLine(con, 3, "half");
    console::abandonFiles(con);
    EXPECT_EQ(readFile("bootmenu.da$"), "keep me\r\n");
    // Abandoning also removes whatever had been written so far, leaving only the old file and the
    // drive directory.
    EXPECT_EQ(entryNames("."), (std::vector<std::string>{"bootmenu.da$", "drive_c"}));
    // The number is free again.
    console::openWrite(con, "other.txt", 3);
    console::closeFiles(con, {3});
    EXPECT_TRUE(fs::exists("other.txt"));
}

TEST_F(TextFileTest, OwnerOnlyFileIsHiddenFromOthers) {
#ifdef _WIN32
    GTEST_SKIP()
        << "Windows keeps others out by an access list (tests/platform/windows), not mode bits";
#endif
    console::openWrite(con, "config.000", 1, platform::WriteOptions{.ownerOnly = true});
    console::writeLine(con, 1, "PATH=C:\\DOS");
    console::closeFiles(con, {1});
    auto perms = fs::status("config.000").permissions();
    // Only the bits of the group and of others are compared, so the owner's own bits may be
    // anything.
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST_F(TextFileTest, ReadsFieldsUntilTheEnd) {
    // The line gives two fields because the comma inside the quotes does not separate, and the
    // blank before the opening quote is dropped. The Ctrl-Z byte (0x1a) ends the file, so
    // "ignored" is never returned.
    writeFile("BOOTMENU.DA$", "First, \"second, with comma\"\r\nthird\r\n\x1aignored\r\n");
    console::openRead(con, "bootmenu.da$", 1);
    std::vector<std::string> fields;
    while (!console::atEnd(con, 1)) {
        fields.push_back(console::readField(con, 1));
    }
    EXPECT_EQ(fields, (std::vector<std::string>{"First", "second, with comma", "third"}));
    console::closeFiles(con, {1});
    EXPECT_EQ(con.files[0].mode, console::FileMode::Closed);
}

TEST_F(TextFileTest, FindsDriveCFilesWhateverTheirCase) {
    writeFile("drive_c/CONFIG.SYS", "DEVICE=HIMEM.SYS\r\n");
    console::openRead(con, "c:\\config.sys", 2);
    EXPECT_EQ(console::readField(con, 2), "DEVICE=HIMEM.SYS");
    // The line end after the only field has been consumed with it, so no empty field is left over.
    EXPECT_TRUE(console::atEnd(con, 2));
}

TEST_F(TextFileTest, ReadsTenThousandLines) {
    std::string text;
    for (int i = 1; i <= 10000; ++i) {
        text += "entry " + std::to_string(i) + "\r\n";
    }
    // The text comes to 118,894 bytes, so reading has to carry on correctly over many lines,
    // including any that a read buffer cuts in two.
    writeFile("long.txt", text);
    console::openRead(con, "long.txt", 1);
    int count = 0;
    std::string last;
    while (!console::atEnd(con, 1)) {
        last = console::readField(con, 1);
        ++count;
    }
    EXPECT_EQ(count, 10000);
    EXPECT_EQ(last, "entry 10000");
}

TEST_F(TextFileTest, FailuresCarryTheirMessageAndTheCallersLine) {
    // The line is taken with __LINE__ on the same source line as the failing call, and the two
    // must match. Breaking such a statement over several lines could make the comparison fail,
    // which is why the formatter is switched off around them.
    struct Case {
        std::string message;
        int line;
        console::Failure failure;
    };
    writeFile("blanks.txt", "   ");
    std::vector<Case> cases;
    // clang-format off
    cases.push_back({"File not found", __LINE__, failureOf([&] { console::openRead(con, "missing.txt", 1); })});
    cases.push_back({"Path not found", __LINE__, failureOf([&] { console::openRead(con, "nodir\\x.txt", 1); })});
    cases.push_back({"Path not found", __LINE__, failureOf([&] { console::openWrite(con, "nodir\\x.txt", 1); })});
    console::openRead(con, "blanks.txt", 1);
    // Three blanks are not yet the end of the file, but they hold no field: the read that follows
    // skips them and runs out of input.
    EXPECT_FALSE(console::atEnd(con, 1));
    cases.push_back({"Input past end of file", __LINE__, failureOf([&] { console::readField(con, 1); })});
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(c.failure.message, c.message);
        EXPECT_EQ(c.failure.location.line(), static_cast<unsigned>(c.line));
    }
}

TEST_F(TextFileTest, ReadErrorIsReportedNotTakenForTheEnd) {
    // A file whose reading breaks off after a few bytes.
    bool failed = false;
    con.files[0].mode = console::FileMode::Read;
    // The reader returns the number of bytes it delivered, or -1 after setting the error. The
    // first call delivers "ab" without a separator, so the field is unfinished and a second call
    // is needed, which fails.
    con.files[0].reader.emplace([&failed](std::span<char> buffer, platform::FileError& error) {
        if (failed) {
            error = platform::FileError::DiskNotReady;
            return -1L;
        }
        failed = true;
        buffer[0] = 'a';
        buffer[1] = 'b';
        return 2L;
    });
    // Taking the error for the end would return "ab" as a complete field.
    EXPECT_EQ(failureOf([&] { console::readField(con, 1); }).message, "Disk not ready");
    // The error has to come up again here; an answer of true would let a reading loop finish as if
    // the file were complete.
    EXPECT_EQ(failureOf([&] { console::atEnd(con, 1); }).message, "Disk not ready");
}

TEST_F(TextFileTest, ClosingClosedNumbersDoesNothing) {
    writeFile("in.txt", "x\r\n");
    console::closeFiles(con, {1, 2, 3});
    console::openRead(con, "in.txt", 1);
    console::openWrite(con, "out.txt", 2);
    console::writeLine(con, 2, "y");
    // Number 3 was never opened, and naming it must not keep 1 and 2 from being closed.
    console::closeFiles(con, {1, 2, 3});
    console::closeFiles(con, {1, 2});
    EXPECT_EQ(readFile("out.txt"), "y\r\n");
    for (const auto& slot : con.files) {
        EXPECT_EQ(slot.mode, console::FileMode::Closed);
    }
}

TEST_F(TextFileTest, ReplaceFileMovesTheDraftOverTheTarget) {
    writeFile("BOOTMENU.DA$", "old\r\n");
    writeFile("bootmenu.tmp", "new\r\n");
    // The target is given in lower case but exists in upper case; the existing file is replaced
    // and keeps its spelling, so no second entry appears.
    console::replaceFile(con, "bootmenu.tmp", "bootmenu.da$");
    EXPECT_EQ(entryNames("."), (std::vector<std::string>{"BOOTMENU.DA$", "drive_c"}));
    EXPECT_EQ(readFile("BOOTMENU.DA$"), "new\r\n");

    // The draft is what is missing here, as the target exists.
    EXPECT_EQ(failureOf([&] { console::replaceFile(con, "gone.tmp", "BOOTMENU.DA$"); }).message,
              "File not found");
}

}  // namespace
