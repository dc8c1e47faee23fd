/*
 * Runs the command-line actions that list slots, show the current configuration and apply a slot
 * against a fake platform, and checks the lines, errors, status and failure they return. A test
 * writes menu and slot files under relative names and start-up files into a separate directory
 * standing for drive C, calls one action, then looks at the report and at what the fake recorded
 * or left on disk. Ordinary refusals arrive as error lines in the report, while a file that stops
 * the action arrives as its failure. The last test needs no fake: it hands failures and
 * directories straight to the function that words them.
 */
#include "cli/commands.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/failure_word.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::readFile;
using testing_support::writeFile;

// Joins the two parts of a line, so these tests pin the text a reader sees and not where it is
// split.
std::string whole(const cli::Line& line) {
    return line.head + line.text;
}

// The failure that stopped an action, as file and message.
std::string failed(const cli::Report& report) {
    // Empty when the action was not stopped, so a comparison with a message also proves that there
    // was a failure. One without a subject would read ": message".
    return report.failure ? report.failure->subject + ": " + report.failure->message : "";
}

// The members are built in this order and destroyed in reverse: the console takes the platform, so
// the platform must come first, and the directory outlives both.
struct Machine {
    testing_support::TempDir dir;
    platform::FakePlatform machine;
    console::Console con{machine};
    Machine() {
        machine.driveCDir = dir.path() / "c";
        // Drive C exists but is empty at the start, so a test that writes no start-up file sees
        // "File not found"; the path error needs the directory itself to be gone.
        std::filesystem::create_directories(machine.driveCDir);
    }
    // The name is used in the case given, which lets a test put upper-case names on drive C.
    void driveC(const std::string& name, const std::string& bytes) {
        writeFile(machine.driveCDir / name, bytes);
    }
};

TEST(ListSlots, TwentyLinesAndTheSlotWhoseFilesAreOnDriveCIsMarked) {
    Machine m;
    // The line number is the slot number. The quotes keep the comma inside the second title, and
    // the tab and the escape byte each come out as a blank.
    writeFile("bootmenu.da$", "First\r\n\"Tab\there, too\"\r\nThird\x1b[2J\r\nFour\xe2\r\n");
    // Slot 2 is the one to be marked: both of its files equal those on drive C byte for byte.
    // Slots 3 and 4 share its batch file, so a comparison of that file alone would mark them too.
    writeFile("sysexec.002", "echo two\r\n");
    writeFile("syscfg.002", "files=20\r\n");
    writeFile("sysexec.003", "echo two\r\n");  // the same batch file, another config
    writeFile("syscfg.003", "files=30\r\n");
    writeFile("sysexec.004", "echo two\r\n");  // only one of its files
    m.driveC("autoexec.bat", "echo two\r\n");
    m.driveC("config.sys", "files=20\r\n");

    const cli::Report report = cli::listSlots(m.con);
    EXPECT_EQ(report.status, 0);
    EXPECT_TRUE(report.errors.empty());
    // The menu has four lines, yet the list runs to 20: slots without a title still get their
    // number.
    ASSERT_EQ(report.out.size(), 20u);
    EXPECT_EQ(whole(report.out[0]), "1  First");
    EXPECT_EQ(whole(report.out[1]), "2*  Tab here, too");
    EXPECT_EQ(whole(report.out[2]), "3  Third [2J");  // no escape byte reaches the terminal
    EXPECT_EQ(whole(report.out[3]),
              "4  Four\xe2");  // code page 437, turned into text by the caller
    EXPECT_EQ(whole(report.out[19]), "20  ");
    EXPECT_TRUE(m.machine.commands.empty());  // listing runs no command
}

TEST(ListSlots, NoSlotIsMarkedWhenDriveCLacksAStartUpFile) {
    Machine m;
    writeFile("bootmenu.da$", "A\r\n");
    writeFile("sysexec.001", "x\r\n");
    writeFile("syscfg.001", "y\r\n");
    // The batch file equals that of slot 1, but config.sys is absent, and half a match earns no
    // star.
    m.driveC("autoexec.bat", "x\r\n");
    const cli::Report report = cli::listSlots(m.con);
    EXPECT_EQ(report.status, 0);
    EXPECT_EQ(whole(report.out[0]), "1  A");
}

// The text form ends with how many kept copies drive C holds, up to the first free name;
// the tab-separated form stays twenty lines.
TEST(ListSlots, SaysHowManyKeptCopiesDriveCHolds) {
    Machine m;
    writeFile("bootmenu.da$", "A\r\n");
    writeFile("sysexec.001", "x\r\n");
    writeFile("syscfg.001", "y\r\n");
    m.driveC("autoexec.bat", "x\r\n");
    m.driveC("config.sys", "y\r\n");
    // Upper case on disk still counts as a kept copy, and the report names it in lower case.
    m.driveC("AUTOEXEC.BAK", "old\r\n");
    m.driveC("config.bak", "older\r\n");
    m.driveC("config.b01", "old\r\n");
    // The name config.b02 is free, so counting stops before this file: one copy of autoexec.bat
    // plus config.bak and config.b01 makes 3.
    m.driveC("config.b03", "after a free name\r\n");
    const cli::Report report = cli::listSlots(m.con);
    ASSERT_EQ(report.out.size(), 21u);
    EXPECT_EQ(whole(report.out[0]), "1*  A");
    EXPECT_EQ(whole(report.out[20]),
              "Drive C holds 3 kept start-up files (c:\\autoexec.bak, "
              "c:\\config.bak and the next names).");
    EXPECT_EQ(cli::listSlots(m.con, cli::ListForm::Tsv).out.size(), 20u);
}

TEST(CommandLineFailures, NameTheFileAndTheMessageWithStatus1) {
    {
        // Each case has its own block and so its own machine, and no file of one case reaches the
        // next.
        Machine m;  // no menu file
        const cli::Report report = cli::listSlots(m.con);
        EXPECT_EQ(report.status, 1);
        EXPECT_TRUE(report.out.empty());
        EXPECT_TRUE(report.errors.empty());
        EXPECT_EQ(failed(report), "bootmenu.da$: File not found");
    }
    {
        Machine m;  // no c:\config.sys
        const cli::Report report = cli::currentConfiguration(m.con);
        EXPECT_EQ(report.status, 1);
        EXPECT_EQ(failed(report), "c:\\config.sys: File not found");
    }
    {
        Machine m;
        // The file is there but holds no field to read, which is told apart from a missing file by
        // its message.
        m.driveC("config.sys", "");
        const cli::Report report = cli::currentConfiguration(m.con);
        EXPECT_EQ(report.status, 1);
        EXPECT_EQ(failed(report), "c:\\config.sys: Input past end of file");
    }
}

TEST(CurrentConfiguration, TheFirstFieldAsF1ShowsIt) {
    Machine m;
    // The blanks in front are dropped and the field ends at the comma, so the quotes after it play
    // no part.
    m.driveC("config.sys", "  Network, with \"quotes\"\r\nfiles=30\r\n");
    const cli::Report report = cli::currentConfiguration(m.con);
    EXPECT_EQ(report.status, 0);
    ASSERT_EQ(report.out.size(), 1u);
    EXPECT_EQ(whole(report.out[0]), "Network");
}

// A slot with its config file alone: config.sys, in no slot, is kept and the line says so,
// though the switch ends with status 1 for the missing batch file.
TEST(ApplySlot, SaysWhatItKeptWhateverBecameOfTheSwitch) {
    Machine m;
    writeFile("bootmenu.da$", "a\r\nb\r\nc\r\nd\r\nFifth\r\n");
    writeFile("syscfg.005", "config 5\r\n");
    m.driveC("autoexec.bat", "old batch\r\n");
    m.driveC("config.sys", "old config\r\n");
    const cli::Report report = cli::applySlot(m.con, 5);
    EXPECT_EQ(report.status, 1);
    ASSERT_EQ(report.out.size(), 1u);
    EXPECT_EQ(whole(report.out[0]), "Kept the start-up file no slot held as c:\\config.bak.");
    EXPECT_EQ(readFile(m.machine.driveCDir / "config.bak"), "old config\r\n");
    EXPECT_EQ(readFile(m.machine.driveCDir / "config.sys"), "config 5\r\n");
    // The old batch file is in no slot either, but slot 5 brings none to replace it, so no copy is
    // expected.
    EXPECT_FALSE(std::filesystem::exists(m.machine.driveCDir / "autoexec.bak"));
}

TEST(ApplySlot, RunsF10sCommandsAndHandsOverToTheRestart) {
    Machine m;
    writeFile("bootmenu.da$", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\nSeventh one\r\n");
    writeFile("sysexec.007", "batch 7\r\n");
    writeFile("syscfg.007", "config 7\r\n");
    // With no config.sys on drive C beforehand, there is one file to keep and therefore one line
    // about it.
    m.driveC("autoexec.bat", "old\r\n");
    const cli::Report report = cli::applySlot(m.con, 7);
    EXPECT_EQ(report.status, 0);
    EXPECT_TRUE(report.errors.empty());
    ASSERT_EQ(report.out.size(), 2u);
    EXPECT_EQ(whole(report.out[0]), "Applied configuration 7: Seventh one");
    // The autoexec.bat it replaced was in no slot: it is kept first, and the report says so.
    EXPECT_EQ(whole(report.out[1]), "Kept the start-up file no slot held as c:\\autoexec.bak.");
    EXPECT_EQ(readFile(m.machine.driveCDir / "autoexec.bak"), "old\r\n");
    EXPECT_FALSE(std::filesystem::exists(m.machine.driveCDir / "config.bak"));
    // The assertion stops the test before the indexing below could run past the end. The order
    // matters too: the batch file is copied before the config file.
    ASSERT_EQ(m.machine.commands.size(), 2u);
    EXPECT_EQ(m.machine.commands[0], "copy sysexec.007 c:\\autoexec.bat >nul:");
    EXPECT_EQ(m.machine.commands[1], "copy syscfg.007 c:\\config.sys >nul:");
    EXPECT_EQ(readFile(m.machine.driveCDir / "autoexec.bat"), "batch 7\r\n");
    EXPECT_EQ(readFile(m.machine.driveCDir / "config.sys"), "config 7\r\n");
    EXPECT_EQ(m.machine.restartSlot, 7);
}

TEST(ApplySlot, MissingSlotFilesChangeNothingAndFail) {
    Machine m;
    writeFile("bootmenu.da$", "a\r\n");
    m.driveC("autoexec.bat", "old batch\r\n");
    m.driveC("config.sys", "old config\r\n");
    const cli::Report report = cli::applySlot(m.con, 1);
    EXPECT_EQ(report.status, 1);
    EXPECT_TRUE(report.out.empty());
    // A slot without files is an error line, not a failure, unlike the missing menu file further
    // down.
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_EQ(report.errors[0], "slot 1 has no files");
    EXPECT_EQ(readFile(m.machine.driveCDir / "autoexec.bat"), "old batch\r\n");
    EXPECT_EQ(readFile(m.machine.driveCDir / "config.sys"), "old config\r\n");
}

TEST(ApplySlot, AStartUpFileThatCannotBeWrittenIsNamedAndNoRestartFollows) {
    Machine m;
    writeFile("bootmenu.da$", "a\r\nb\r\n");
    writeFile("sysexec.002", "b\r\n");
    writeFile("syscfg.002", "c\r\n");
    // Removing the directory makes the first copy fail, which is why the message names
    // autoexec.bat and can say that nothing changed.
    std::filesystem::remove_all(m.machine.driveCDir);
    const cli::Report report = cli::applySlot(m.con, 2);
    EXPECT_EQ(report.status, 1);
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_EQ(report.errors[0], "c:\\autoexec.bat: Path not found; drive C was not changed");
    EXPECT_FALSE(m.machine.restartRoutine.has_value());
    EXPECT_EQ(m.machine.restartSlot, 0);
}

TEST(ApplySlot, NoMenuFileAppliesNothing) {
    Machine m;
    // The slot has a file to copy, so the empty command list shows that the menu is read before
    // anything is run.
    writeFile("sysexec.002", "b\r\n");
    const cli::Report report = cli::applySlot(m.con, 2);
    EXPECT_EQ(report.status, 1);
    EXPECT_EQ(failed(report), "bootmenu.da$: File not found");
    EXPECT_TRUE(m.machine.commands.empty());
}

TEST(FailureWord, NamesTheFileTheMessageAndTheDirectory) {
#ifdef _WIN32
    // The skip returns from the test, so nothing below it runs there.
    GTEST_SKIP() << "the cases name POSIX directories, which Windows writes with backslashes";
#endif
    const testing_support::TempDir dir;
    const std::filesystem::path& work = dir.path();
    const std::string at = work.string();
    // A directory under the file's name makes opening it fail with the system's "Is a directory",
    // which one of the cases expects.
    std::filesystem::create_directories(work / "c" / "config.sys");
    std::filesystem::create_directories(work / "drive");
    writeFile(work / "syscfg.003", "x\r\n");
    struct Case {
        console::Failure failure;
        std::filesystem::path driveC;
        std::string word;
    };
    // Drive C may be given relative to the working directory: "drive" is appended to it, "." is
    // the directory itself, and the slash after "c/" is not shown. A missing drive C replaces the
    // wording only for files on it, so bootmenu.da$ keeps its own message. Endings by break or
    // hangup have no word at all.
    const Case cases[] = {
        {console::Failure("File not found", "bootmenu.da$"), work / "c",
         "bootmenu.da$: File not found in " + at},
        {console::Failure("File not found", "c:\\autoexec.bat"), work / "c/",
         "c:\\autoexec.bat: File not found in " + at + "/c"},
        {console::Failure("Disk full", "C:\\AUTOEXEC.BAT"), "drive",
         "C:\\AUTOEXEC.BAT: Disk full in " + at + "/drive"},
        {console::Failure("Disk full", "c:\\autoexec.bat"), ".",
         "c:\\autoexec.bat: Disk full in " + at},
        {console::Failure("Device unavailable"), ".", "Device unavailable"},
        // A refusal with a reason says it in place of the message.
        {console::fileFailure(platform::FileError::ForeignLink, "c:\\config.sys"), work / "c",
         "c:\\config.sys: a link owned by another user is not followed"},
        {console::fileFailure(platform::FileError::SharedDirHardLink, "syscfg.002"), work / "c",
         "syscfg.002: a file with other names in a directory others can write is not used"},
        // What DOS calls an access error, in the system's words.
        {console::fileFailure(platform::FileError::AccessError, "c:\\config.sys"), work / "c",
         "c:\\config.sys: Is a directory in " + at + "/c"},
        {console::fileFailure(platform::FileError::AccessError, "syscfg.003"), work / "c",
         "syscfg.003: Permission denied in " + at},
        // A file of a drive C that is no drive C: drive C is named instead.
        {console::Failure("Path not found", "c:\\config.sys"), work / "none",
         "drive C " + at + "/none: no such file or directory"},
        {console::Failure("File not found", "bootmenu.da$"), work / "none",
         "bootmenu.da$: File not found in " + at},
        {console::Failure(console::Ending::Break), ".", ""},
        {console::Failure(console::Ending::Hangup), ".", ""},
    };
    for (const Case& c : cases) {
        // The subject printed on a mismatch tells which case failed, and the loop goes on to the
        // others.
        EXPECT_EQ(cli::failureWord(c.failure, work, c.driveC), c.word) << c.failure.subject;
    }
    // A host directory is shown as the system names it: its UTF-8 is not read as code page 437.
    EXPECT_EQ(cli::failureWord(console::Failure("File not found", "bootmenu.da$"),
                               "/home/\xC3\x84rger", "."),
              "bootmenu.da$: File not found in /home/\xC3\x84rger");
    // An action of the command line that was asked to end says so.
    EXPECT_EQ(cli::failureLine(console::Failure(console::Ending::Hangup), work, "."),
              "asked to end");
}

}  // namespace
