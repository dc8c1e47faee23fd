// The interpreter's command lines on any system: copy, del, ren and set with their messages,
// redirection, and drive C.

#include "dos/interpreter.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/interpreter_fixture.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using platform::CommandOutcome;
using testing_support::Case;
using testing_support::InterpreterTest;
using testing_support::kCopied;
using testing_support::kListing;
using testing_support::kNoneCopied;
using testing_support::readFile;
using testing_support::writeFile;

// Each case gives a command line, the text it should print, its outcome, and the content of files
// afterwards, where nullopt means that the file must not exist. Names match whatever their case,
// and an existing file or directory keeps its spelling: c:\autoexec.bat writes to AUTOEXEC.BAT,
// and C:\DOS leads into Dos.
TEST_F(InterpreterTest, CommandLines) {
    const std::string autoexec = "@echo off\r\nPATH C:\\DOS\r\n";
    // The closing Ctrl-Z is part of the expected content, so a copy that stopped in front of it
    // would fail.
    const std::string config = "FILES=30\r\nBUFFERS=20\r\n\x1a";
    // A failed copy prints its reason first and then the closing line of kNoneCopied.
    const std::string missing = std::string("File not found - syscfg.004\r\n") + kNoneCopied;
    using std::nullopt;
    // WriteFailed is expected where the destination cannot be written, such as a missing
    // directory, an invalid drive or a redirection target that cannot be created. A missing
    // source, bad parameters and unknown commands give Failed. Redirection swallows the messages
    // of copy but not its outcome: with syscfg.004 missing and >nul: the output is empty and the
    // outcome still Failed. An unknown command prints its message in spite of a redirection and
    // does not create the file.
    const Case cases[] = {
        // The command lines the program runs.
        {"copy sysexec.001 c:\\autoexec.bat >nul:",
         "",
         CommandOutcome::Done,
         {{"drive_c/AUTOEXEC.BAT", autoexec}}},
        {"copy syscfg.001 c:\\config.sys >nul:",
         "",
         CommandOutcome::Done,
         {{"drive_c/config.sys", config}}},
        {"copy syscfg.004 c:\\config.sys >nul:",
         "",
         CommandOutcome::Failed,
         {{"drive_c/config.sys", "old config"}}},
        {"set > config.000", "", CommandOutcome::Done, {{"config.000", kListing}}},
        {"del chartemp.000", "", CommandOutcome::Done, {{"chartemp.000", nullopt}}},
        {"del config.000", "File not found\r\n", CommandOutcome::Failed, {}},
        {"del bootmenu.da$", "", CommandOutcome::Done, {{"bootmenu.da$", nullopt}}},
        {"ren bootmenu.tmp bootmenu.da$",
         "Duplicate file name or file not found\r\n",
         CommandOutcome::Failed,
         {{"bootmenu.tmp", "new menu"}, {"bootmenu.da$", "old menu"}}},

        // Ordinary forms of copy.
        {"copy syscfg.001 c:\\config.sys",
         kCopied,
         CommandOutcome::Done,
         {{"drive_c/config.sys", config}}},
        {"COPY SYSCFG.001 C:\\CONFIG.SYS > NUL:",
         "",
         CommandOutcome::Done,
         {{"drive_c/config.sys", config}}},
        {"copy syscfg.001 c:\\config.sys>nul",
         "",
         CommandOutcome::Done,
         {{"drive_c/config.sys", config}}},
        {"copy /b syscfg.001 c:\\config.sys > nul",
         "",
         CommandOutcome::Done,
         {{"drive_c/config.sys", config}}},
        {"copy syscfg.004 c:\\config.sys",
         missing,
         CommandOutcome::Failed,
         {{"drive_c/config.sys", "old config"}}},
        {"copy syscfg.001 c:\\", kCopied, CommandOutcome::Done, {{"drive_c/syscfg.001", config}}},
        {"copy syscfg.001 C:\\DOS",
         kCopied,
         CommandOutcome::Done,
         {{"drive_c/Dos/syscfg.001", config}}},
        {"copy c:config.sys", kCopied, CommandOutcome::Done, {{"config.sys", "old config"}}},
        {"copy syscfg.001 SYSCFG.001",
         std::string("File cannot be copied onto itself\r\n") + kNoneCopied,
         CommandOutcome::Failed,
         {{"syscfg.001", config}}},
        {"copy syscfg.001 c:\\nodir\\config.sys",
         std::string("Path not found\r\n") + kNoneCopied,
         CommandOutcome::WriteFailed,
         {{"drive_c/nodir", nullopt}}},
        {"copy syscfg.001 a:\\config.sys",
         std::string("Invalid drive\r\n") + kNoneCopied,
         CommandOutcome::WriteFailed,
         {}},
        {"copy syscfg.001 c:\\config.sys > copy.log",
         "",
         CommandOutcome::Done,
         {{"copy.log", kCopied}, {"drive_c/config.sys", config}}},
        {"copy syscfg.001 NUL:", kCopied, CommandOutcome::Done, {}},
        {"copy", "Required parameter missing\r\n", CommandOutcome::Failed, {}},
        {"copy a b c", "Too many parameters - c\r\n", CommandOutcome::Failed, {}},
        {"copy /a syscfg.001 x",
         "Invalid switch - /a\r\n",
         CommandOutcome::Failed,
         {{"x", nullopt}}},
        // Nothing in a name is run or expanded.
        {"copy syscfg.001 a;touch${IFS}pwned",
         kCopied,
         CommandOutcome::Done,
         {{"a;touch${IFS}pwned", config}, {"pwned", nullopt}}},

        // del, ren and set.
        {"erase CHARTEMP.000", "", CommandOutcome::Done, {{"chartemp.000", nullopt}}},
        {"del c:\\dos", "Access denied\r\n", CommandOutcome::Failed, {}},
        {"del c:\\nodir\\x", "Path not found\r\n", CommandOutcome::Failed, {}},
        {"del", "Required parameter missing\r\n", CommandOutcome::Failed, {}},
        {"ren bootmenu.tmp menu.new",
         "",
         CommandOutcome::Done,
         {{"bootmenu.tmp", nullopt}, {"menu.new", "new menu"}}},
        {"ren absent.txt x",
         "Duplicate file name or file not found\r\n",
         CommandOutcome::Failed,
         {{"x", nullopt}}},
        {"ren mixed.txt CHARTEMP.000",
         "Duplicate file name or file not found\r\n",
         CommandOutcome::Failed,
         {{"Mixed.Txt", "mixed"}, {"chartemp.000", "scratch"}}},
        {"ren bootmenu.tmp c:\\x",
         "Invalid parameter\r\n",
         CommandOutcome::Failed,
         {{"bootmenu.tmp", "new menu"}}},
        {"set", kListing, CommandOutcome::Done, {}},
        {"SET>c:\\env.txt", "", CommandOutcome::Done, {{"drive_c/env.txt", kListing}}},
        {"set NAME=value", "", CommandOutcome::Done, {}},
        {"set NAME", "Syntax error\r\n", CommandOutcome::Failed, {}},

        // Redirection, blank lines and unknown commands.
        {"set > c:\\nodir\\env.txt", "File creation error\r\n", CommandOutcome::WriteFailed, {}},
        {"set >", "Syntax error\r\n", CommandOutcome::Failed, {}},
        {"", "", CommandOutcome::Done, {}},
        {"   \t ", "", CommandOutcome::Done, {}},
        {"dir", "Bad command or file name\r\n", CommandOutcome::Failed, {}},
        {"dir > listing.txt",
         "Bad command or file name\r\n",
         CommandOutcome::Failed,
         {{"listing.txt", nullopt}}},
        {"sh -c 'touch pwned'",
         "Bad command or file name\r\n",
         CommandOutcome::Failed,
         {{"pwned", nullopt}}},
    };
    // The cases count on starting from the same files each time. One of them creates config.000 by
    // redirecting set, and the next expects del config.000 to find nothing; likewise ren must find
    // bootmenu.da$ although the case before deleted it.
    runCases(cases);
}

// The order of the two commands matters: ren refuses a name that is already taken and leaves both
// files as they were, so the old menu has to be deleted first. Between the two commands there is
// no bootmenu.da$ at all.
TEST_F(InterpreterTest, RewritesTheMenuFileByDeleteAndRename) {
    EXPECT_EQ(run("del bootmenu.da$").output, "");
    EXPECT_EQ(run("ren bootmenu.tmp bootmenu.da$").output, "");
    EXPECT_EQ(readFile("bootmenu.da$"), "new menu");
    EXPECT_FALSE(fs::exists("bootmenu.tmp"));
}

TEST_F(InterpreterTest, CopyIsByteExact) {
    std::string bytes;
    // 300 rounds of all 256 byte values make 76,800 bytes. They include zero bytes, line ends and
    // Ctrl-Z, which has the value 26, so a copy that treated the data as text and stopped there
    // would write only the first 26 bytes.
    for (int repeat = 0; repeat < 300; ++repeat) {
        for (int b = 0; b < 256; ++b) {
            bytes += static_cast<char>(b);
        }
    }
    writeFile("sysexec.002", bytes);
    EXPECT_EQ(run("copy sysexec.002 c:\\autoexec.bat >nul:").outcome, CommandOutcome::Done);
    // The target was named in lower case, and the bytes must arrive in the existing upper-case
    // file.
    EXPECT_EQ(readFile("drive_c/AUTOEXEC.BAT"), bytes);
}

// A carriage return in a value would end its line early, a line feed before the line's end
// would join the next line to it, and a Ctrl-Z would end the listing for whoever reads it as
// text: each is listed as a blank.
TEST_F(InterpreterTest, EnvironmentListingKeepsOneVariablePerLine) {
    context_.environment = {"A=x, \x1a", "B=a\rb", "C=c\nd\n"};
    // Each replaced byte becomes exactly one blank: "A=x, " already ends in a blank and gets a
    // second one for the Ctrl-Z, and both line feeds of C turn into blanks, the last one before
    // the line end. Three variables therefore still give three lines.
    EXPECT_EQ(run("set").output, "A=x,  \r\nB=a b\r\nC=c d \r\n");
}

TEST_F(InterpreterTest, DriveCMissingOrTheWorkingDirectory) {
    // Without its directory drive C has nowhere to put the file. The source is there, so this
    // counts as a failure of the destination and gives WriteFailed, not Failed.
    fs::remove_all("drive_c");
    const auto copy = run("copy syscfg.001 c:\\config.sys");
    EXPECT_EQ(copy.output, std::string("Path not found\r\n") + kNoneCopied);
    EXPECT_EQ(copy.outcome, CommandOutcome::WriteFailed);

    // Drive C and the working directory are now the same place, so a path that begins with a
    // backslash and names no drive must end up next to the source file.
    context_.driveC = dir_->path();
    EXPECT_EQ(run("copy sysexec.001 \\autoexec.bat >nul:").outcome, CommandOutcome::Done);
    // Comparing with the source avoids repeating its content here, and also shows that the source
    // survived.
    EXPECT_EQ(readFile("autoexec.bat"), readFile("sysexec.001"));
}

}  // namespace
