// Command lines on Windows: the program's own interpreter with a folder as drive C, whatever
// COMSPEC says; the environment read as UTF-16; the equipment the system reports.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <memory>

#include "platform/process.hpp"
#include "platform/windows/equipment.hpp"
#include "platform/windows/windows_platform.hpp"
#include "support/temp_dir.hpp"

namespace {

using platform::CommandOutcome;
using platform::FileError;
using testing_support::readFile;
using testing_support::readFileIfPresent;
using testing_support::TempDir;
using testing_support::writeFile;

// The machine without its console, drive C the folder "c" of the test's directory.
std::unique_ptr<platform::WindowsPlatform> machineWithDriveC(const TempDir& dir) {
    std::filesystem::create_directory(dir.path() / "c");
    SetEnvironmentVariableW(L"BOOTMENU_DRIVE_C", (dir.path() / "c").c_str());
    _wputenv_s(L"BOOTMENU_DRIVE_C", (dir.path() / "c").c_str());
    return platform::WindowsPlatform::openWithoutTerminal();
}

void forgetDriveC() {
    SetEnvironmentVariableW(L"BOOTMENU_DRIVE_C", nullptr);
    _wputenv_s(L"BOOTMENU_DRIVE_C", L"");
}

// COMSPEC names nothing that exists: the copies, the listing and its removal are the
// program's own, and a failed copy says which file and why without creating any.
TEST(WindowsInterpreter, RunsTheLinesItselfWithoutComspec) {
    TempDir dir;
    const auto machine = machineWithDriveC(dir);
    const std::wstring saved = _wgetenv(L"COMSPEC") != nullptr ? _wgetenv(L"COMSPEC") : L"";
    _wputenv_s(L"COMSPEC", L"C:\\nowhere\\missing.exe");
    writeFile("syscfg.001", "FILES=30\r\n");

    const auto done = machine->runCommand("copy syscfg.001 c:\\config.sys >nul:");
    EXPECT_EQ(done.outcome, CommandOutcome::Done) << done.output;
    EXPECT_EQ(readFile(dir.path() / "c" / "config.sys"), "FILES=30\r\n");

    // A source that is not there: no effect, and no empty target left behind.
    const auto missing = machine->runCommand("copy sysexec.001 c:\\autoexec.bat");
    EXPECT_EQ(missing.outcome, CommandOutcome::Failed);
    EXPECT_NE(missing.output.find("File not found - sysexec.001"), std::string::npos)
        << missing.output;
    EXPECT_FALSE(readFileIfPresent(dir.path() / "c" / "autoexec.bat"));

    // A target another program holds open: a failed write, named, the old bytes kept.
    writeFile("syscfg.002", "FILES=40\r\n");
    const HANDLE held = CreateFileW((dir.path() / "c" / "config.sys").c_str(), GENERIC_READ, 0,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const auto refused = machine->runCommand("copy syscfg.002 c:\\config.sys >nul:");
    CloseHandle(held);
    EXPECT_EQ(refused.outcome, CommandOutcome::WriteFailed);
    EXPECT_EQ(refused.failedName, "c:\\config.sys");
    EXPECT_EQ(refused.error, FileError::Locked);
    EXPECT_EQ(readFile(dir.path() / "c" / "config.sys"), "FILES=30\r\n");

    // No other program is ever started for a line.
    EXPECT_EQ(machine->runCommand("cmd /c echo x").output, "Bad command or file name\r\n");

    _wputenv_s(L"COMSPEC", saved.c_str());
    forgetDriveC();
}

// The listing F2 reads back: every variable of the process, from its UTF-16 environment, in
// code page 437 where the character has a glyph there.
TEST(WindowsInterpreter, SetListsTheEnvironmentInCodePage437) {
    TempDir dir;
    const auto machine = machineWithDriveC(dir);
    SetEnvironmentVariableW(L"BOOTMENU_TEST_VALUE", L"\u00e9t\u00e9 \u00f8re \u0416");
    const auto result = machine->runCommand("set > config.000");
    EXPECT_EQ(result.outcome, CommandOutcome::Done);
    // é is 0x82 in code page 437; ø and Ж have no glyph there.
    EXPECT_NE(readFile("config.000").find("BOOTMENU_TEST_VALUE=\x82t\x82 ?re ?\r\n"),
              std::string::npos);
    EXPECT_EQ(machine->runCommand("del config.000").outcome, CommandOutcome::Done);
    EXPECT_FALSE(readFileIfPresent("config.000"));
    SetEnvironmentVariableW(L"BOOTMENU_TEST_VALUE", nullptr);
    forgetDriveC();
}

// Drive C is the folder BOOTMENU_DRIVE_C names, else the system's C:\; names outside the ANSI
// code page reach the file system whole.
TEST(WindowsInterpreter, DriveCIsTheNamedFolderWithAnyName) {
    TempDir dir;
    const std::filesystem::path cyrillic = dir.path() / L"\u0434\u0438\u0441\u043a";
    std::filesystem::create_directory(cyrillic);
    const std::u8string base = dir.path().u8string();
    const std::string utf8 =  // the same name as the options pass it on: UTF-8
        std::string(base.begin(), base.end()) + "\\\xd0\xb4\xd0\xb8\xd1\x81\xd0\xba";
    platform::setVariable("BOOTMENU_DRIVE_C", utf8);
    const auto machine = platform::WindowsPlatform::openWithoutTerminal();
    EXPECT_TRUE(std::filesystem::equivalent(machine->driveC(), cyrillic));
    EXPECT_EQ(platform::variable("BOOTMENU_DRIVE_C"), utf8);
    writeFile("syscfg.001", "FILES=30\r\n");
    EXPECT_EQ(machine->runCommand("copy syscfg.001 c:\\config.sys").outcome, CommandOutcome::Done);
    EXPECT_EQ(readFile(cyrillic / "config.sys"), "FILES=30\r\n");
    forgetDriveC();
    EXPECT_EQ(machine->driveC(), std::filesystem::path(L"C:\\"));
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
