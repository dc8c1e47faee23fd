// Command lines through the system's interpreter (cmd.exe under Wine), and the copy check
// that tells a failed write to drive C.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

#include "platform/windows/equipment.hpp"
#include "platform/windows/shell.hpp"
#include "support/temp_dir.hpp"

namespace {

using platform::CommandOutcome;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

TEST(WindowsShell, FindsTheNamesOfACopyLine) {
    const auto names = platform::windows::copyNames("copy syscfg.001 c:\\autoexec.bat >nul:");
    ASSERT_TRUE(names);
    EXPECT_EQ(names->source, "syscfg.001");
    EXPECT_EQ(names->target, "c:\\autoexec.bat");
    EXPECT_TRUE(platform::windows::copyNames("COPY /b a b > nul"));
    EXPECT_FALSE(platform::windows::copyNames("del a"));
    EXPECT_FALSE(platform::windows::copyNames("copy a"));
}

// The temporary directory is on the system's drive C (Wine's too): the copies name their
// target by its full name there, as F10 names c:\autoexec.bat.
TEST(WindowsShell, TheInterpreterCopiesAndACopyThatWroteNothingIsAFailedWrite) {
    TempDir dir;
    const std::filesystem::path driveC = L"C:\\";
    writeFile("slot.001", "FILES=30\r\n");
    const std::string target = (dir.path() / "config.sys").string();
    ASSERT_EQ(target.substr(0, 2), "C:");

    const auto done =
        platform::windows::runShellCommand("copy slot.001 " + target + " >nul:", driveC);
    EXPECT_EQ(done.outcome, CommandOutcome::Done) << done.output;
    EXPECT_EQ(readFile("config.sys"), "FILES=30\r\n");

    // A target another program holds open cannot be written. (A read-only one would do on
    // Windows, but Wine's copy writes over the read-only attribute.)
    writeFile("slot.002", "FILES=40\r\n");
    const HANDLE held =
        CreateFileW(L"config.sys", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const auto refused =
        platform::windows::runShellCommand("copy slot.002 " + target + " >nul:", driveC);
    CloseHandle(held);
    EXPECT_EQ(refused.outcome, CommandOutcome::WriteFailed);
    EXPECT_EQ(refused.failedName, target);
    EXPECT_EQ(refused.error, platform::FileError::Locked);
    EXPECT_EQ(readFile("config.sys"), "FILES=30\r\n");

    // A source that is not there: no effect, and the interpreter's message (>nul: or not).
    const auto missing =
        platform::windows::runShellCommand("copy nothing.001 " + target + " >nul:", driveC);
    EXPECT_EQ(missing.outcome, CommandOutcome::Failed);
    EXPECT_NE(missing.output.find("not found"), std::string::npos) << missing.output;
}

TEST(WindowsShell, SetListsTheEnvironmentIntoAFile) {
    TempDir dir;
    SetEnvironmentVariableW(L"BOOTMENU_TEST_VALUE", L"seen");
    const auto result = platform::windows::runShellCommand("set > config.000", dir.path());
    EXPECT_EQ(result.outcome, CommandOutcome::Done);
    EXPECT_NE(readFile("config.000").find("BOOTMENU_TEST_VALUE=seen\r\n"), std::string::npos);
    SetEnvironmentVariableW(L"BOOTMENU_TEST_VALUE", nullptr);
}

TEST(WindowsShell, WithoutComspecTheDosInterpreterIsNamed) {
    TempDir dir;
    const std::wstring saved = _wgetenv(L"COMSPEC") ? _wgetenv(L"COMSPEC") : L"";
    _wputenv_s(L"COMSPEC", L"");
    const auto result = platform::windows::runShellCommand("set", dir.path());
    _wputenv_s(L"COMSPEC", saved.c_str());
    // \COMMAND.COM is not there on this drive: the command had no effect.
    EXPECT_EQ(result.outcome, CommandOutcome::Failed);
    EXPECT_EQ(result.output, "Bad command or file name\r\n");
}

TEST(WindowsEquipment, TheSystemsCountsAreKeptWithinWhatThePcReports) {
    struct Case {
        platform::windows::SystemEquipment system;
        platform::EquipmentInfo expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0}, {640, 1, 0, 0, 0, 0, false}},
        {{2, 3, 2, 1, 1}, {640, 2, 3, 1, 2, 1, false}},
        {{2, 300, 9, 9, 4}, {640, 2, 255, 3, 7, 1, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::windows::equipmentFrom(c.system), c.expected);
    }
    // Wine's drive C is a fixed drive.
    EXPECT_GE(platform::windows::readSystemEquipment().fixedDrives, 1u);
}

}  // namespace
