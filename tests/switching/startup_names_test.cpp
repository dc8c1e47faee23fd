// Which start-up files the DOS on drive C reads, and a switch that writes those.

#include "switching/startup_names.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/process.hpp"
#include "support/temp_dir.hpp"
#include "switching/active_slot.hpp"
#include "switching/switch_pair.hpp"

namespace {

using testing_support::readFile;
using testing_support::writeFile;

// Configurations as the kernels' own set-ups write them: FreeDOS 1.2's stock lines behind menu
// prefixes, the emulator set-ups of DR-OpenDOS, DR-DOS and FreeDOS, and made-up variants.
TEST(StartupNames, TheShellsBatchFileFromItsConfiguration) {
    struct Case {
        const char* config;
        std::optional<std::string> batch;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"MENUDEFAULT=2,5\n"
         "34?SHELL=C:\\FDOS\\BIN\\COMMAND.COM C:\\FDOS\\BIN /E:1024 /P=C:\\AUTOEXEC.BAT\n"
         "12?SHELLHIGH=C:\\FDOS\\BIN\\COMMAND.COM C:\\FDOS\\BIN /E:1024 /P=C:\\AUTOEXEC.BAT\n",
         "c:\\autoexec.bat",
         {}},
        {"SHELL=C:\\COMMAND.COM C:\\ /E:512 /P:odautoem.bat\r\n", "c:\\odautoem.bat", {}},
        {"rem DR-DOS\r\nshell=command.com /e:1024 /p:dautoemu.bat\r\n", "c:\\dautoemu.bat", {}},
        {"shellhigh=command.com /e:1024 /k d:\\fdautoem.bat\r\n", std::nullopt, {}},
        {"SHELL=C:\\DOS\\COMMAND.COM /P /E:2048\r\n", "c:\\autoexec.bat", {}},
        {"SHELL = COMMAND.COM /PROMPT /P=FDAUTO.BAT\r\n", "c:\\fdauto.bat", {}},
        {"FILES=40\r\nDEVICE=C:\\DOS\\HIMEM.SYS /P=NOT.BAT\r\n", std::nullopt, {}},
        {"SHELL=COMMAND.COM /P=D:\\AUTO.BAT\r\n",
         "c:\\autoexec.bat",
         {"c:\\fdconfig.sys runs D:\\AUTO.BAT, which is not on drive C: c:\\autoexec.bat taken"}},
        // The menu's default choice picks its line; without one, the last line counts.
        {"MENUDEFAULT=1\r\n1?SHELL=COMMAND.COM /P=ONE.BAT\r\n2?SHELL=COMMAND.COM /P=TWO.BAT\r\n",
         "c:\\one.bat",
         {"c:\\fdconfig.sys's shell lines name c:\\one.bat and c:\\two.bat: c:\\one.bat taken"}},
        {"1?SHELL=COMMAND.COM /P=ONE.BAT\r\n2?SHELL=COMMAND.COM /P=TWO.BAT\x1a"
         "SHELL=COMMAND.COM /P=GONE.BAT\r\n",
         "c:\\two.bat",
         {"c:\\fdconfig.sys's shell lines name c:\\one.bat and c:\\two.bat: c:\\two.bat taken"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> notes;
        EXPECT_EQ(switching::shellBatchFile(c.config, "c:\\fdconfig.sys", notes), c.batch)
            << c.config;
        EXPECT_EQ(notes, c.notes) << c.config;
    }
}

TEST(StartupNames, DriveCNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"FDCONFIG.SYS", "c:\\fdconfig.sys"},
        {"C:\\FDAUTO.BAT", "c:\\fdauto.bat"},
        {"c:dos\\auto.bat", "c:\\dos\\auto.bat"},
        {"d:\\auto.bat", ""},
        {"auto bat", ""},
        {"a*.bat", ""},
        {"c:\\dos\\", ""},
        {"", ""},
    };
    for (const auto& [given, want] : cases) {
        EXPECT_EQ(switching::driveCName(given), want) << given;
    }
}

struct DriveC {
    testing_support::TempDir dir;
    std::filesystem::path c = dir.path() / "c";
    DriveC() { std::filesystem::create_directories(c); }
};

// A FreeDOS drive C: the kernel reads FDCONFIG.SYS, whose shell runs FDAUTO.BAT. The switch
// writes those two and leaves the other DOS's files alone; the slot in force is found by them.
TEST(StartupNames, ASwitchWritesTheFilesTheDosReads) {
    DriveC drive;
    platform::FakePlatform machine;
    machine.driveCDir = drive.c;
    writeFile(drive.c / "FDCONFIG.SYS", "SHELL=COMMAND.COM /P=FDAUTO.BAT\r\nFILES=20\r\n");
    writeFile(drive.c / "FDAUTO.BAT", "old fd batch\r\n");
    writeFile(drive.c / "CONFIG.SYS", "other dos config\r\n");
    writeFile(drive.c / "AUTOEXEC.BAT", "other dos batch\r\n");
    writeFile("sysexec.001", "old fd batch\r\n");
    writeFile("syscfg.001", "SHELL=COMMAND.COM /P=FDAUTO.BAT\r\nFILES=20\r\n");
    writeFile("sysexec.002", "new fd batch\r\n");
    writeFile("syscfg.002", "SHELL=COMMAND.COM /P=FDAUTO.BAT\r\nFILES=40\r\n");
    console::Console con{machine};
    EXPECT_EQ(switching::slotInForce(con), 1);

    const switching::SwitchResult result = switching::switchPair(con, 2);
    EXPECT_FALSE(result.failed()) << result.failure;
    EXPECT_EQ(result.replaced, (std::vector<std::string>{"c:\\fdauto.bat", "c:\\fdconfig.sys"}));
    EXPECT_EQ(readFile(drive.c / "FDAUTO.BAT"), "new fd batch\r\n");
    EXPECT_EQ(readFile(drive.c / "FDCONFIG.SYS"), readFile("syscfg.002"));
    EXPECT_EQ(readFile(drive.c / "CONFIG.SYS"), "other dos config\r\n");
    EXPECT_EQ(readFile(drive.c / "AUTOEXEC.BAT"), "other dos batch\r\n");
    EXPECT_EQ(switching::slotInForce(con), 2);
}

// DR-DOS reads DCONFIG.SYS first; names given by hand win over what drive C holds.
TEST(StartupNames, DrDosAndNamesByHand) {
    DriveC drive;
    platform::FakePlatform machine;
    machine.driveCDir = drive.c;
    writeFile(drive.c / "dconfig.sys", "shell=command.com /p:dautoemu.bat\r\n");
    writeFile(drive.c / "config.sys", "files=20\r\n");
    console::Console con{machine};
    switching::StartupNames names = switching::startupNames(con);
    EXPECT_EQ(names.config, "c:\\dconfig.sys");
    EXPECT_EQ(names.batch, "c:\\dautoemu.bat");

    platform::setVariable("BOOTMENU_CONFIG_FILE", "CONFIG.SYS");
    platform::setVariable("BOOTMENU_BATCH_FILE", "C:\\MY.BAT");
    names = switching::startupNames(con);
    platform::setVariable("BOOTMENU_CONFIG_FILE", "");
    platform::setVariable("BOOTMENU_BATCH_FILE", "");
    EXPECT_EQ(names.config, "c:\\config.sys");
    EXPECT_EQ(names.batch, "c:\\my.bat");
}

}  // namespace
