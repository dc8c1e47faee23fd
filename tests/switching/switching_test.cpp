#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "console/console.hpp"
#include "console/failure.hpp"
#include "console/keyboard.hpp"
#include "console/screen.hpp"
#include "menu/program.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/screen_dump.hpp"
#include "support/stop_request_reset.hpp"
#include "support/temp_dir.hpp"
#include "switching/apply.hpp"
#include "switching/restart.hpp"

namespace {

using testing_support::readFile;
using testing_support::writeFile;

struct ApplyRun {
    testing_support::TempDir dir;
    platform::FakePlatform machine;
    console::Console con{machine};
    ApplyRun() {
        machine.driveCDir = dir.path() / "c";
        std::filesystem::create_directories(machine.driveCDir);
        writeFile(machine.driveCDir / "autoexec.bat", "old autoexec\r\n");
        writeFile(machine.driveCDir / "config.sys", "old config\r\n");
        console::setColours(con, 1, 1);
    }
    // Where the first non-blank character of a row stands, 0 for a blank row.
    int firstColumn(int row) const {
        for (int col = 1; col <= 80; ++col) {
            if (con.screen.at(row, col).ch != ' ') {
                return col;
            }
        }
        return 0;
    }
};

TEST(ApplyConfiguration, RunsTheSlotsOwnTwoCopiesInOrderAndRestarts) {
    for (int slot : {1, 7, 20}) {
        ApplyRun run;
        char name[16];
        std::snprintf(name, sizeof name, "%03d", slot);
        writeFile(std::string("sysexec.") + name, "batch " + std::to_string(slot) + "\r\n");
        writeFile(std::string("syscfg.") + name, "config " + std::to_string(slot) + "\r\n");
        const auto after = switching::applyConfiguration(run.con, slot, "Seven c");
        EXPECT_TRUE(after.ends);
        EXPECT_EQ(after.exitStatus, 0);
        ASSERT_EQ(run.machine.commands.size(), 2u);
        EXPECT_EQ(run.machine.commands[0],
                  std::string("copy sysexec.") + name + " c:\\autoexec.bat >nul:");
        EXPECT_EQ(run.machine.commands[1],
                  std::string("copy syscfg.") + name + " c:\\config.sys >nul:");
        EXPECT_EQ(readFile(run.machine.driveCDir / "autoexec.bat"),
                  "batch " + std::to_string(slot) + "\r\n");
        EXPECT_EQ(readFile(run.machine.driveCDir / "config.sys"),
                  "config " + std::to_string(slot) + "\r\n");
        ASSERT_TRUE(run.machine.restartRoutine.has_value());
        EXPECT_EQ(*run.machine.restartRoutine, switching::kRestartRoutine);
    }
}

TEST(ApplyConfiguration, ProgressLinesAtTheirCentringColumnsAndColours) {
    struct Case {
        std::string description;
        int heading, autoexec, config;  // first columns of rows 12, 14, 16
    };
    const Case cases[] = {
        {"", 29, 26, 28}, {"Network", 25, 23, 24}, {std::string(51, 'd'), 3, 1, 2}};
    for (const Case& c : cases) {
        ApplyRun run;
        switching::applyConfiguration(run.con, 3, c.description);
        // The heading starts with a blank: its first letter stands one column on.
        EXPECT_EQ(run.firstColumn(12), c.heading) << c.description;
        EXPECT_EQ(run.firstColumn(14), c.autoexec) << c.description;
        EXPECT_EQ(run.firstColumn(16), c.config) << c.description;
        EXPECT_EQ(run.con.screen.at(12, c.heading).colour, (platform::Colour{10, 1}));
        EXPECT_EQ(run.con.screen.at(14, c.autoexec).colour, (platform::Colour{14, 1}));
        EXPECT_EQ(run.con.screen.at(1, 1).colour, (platform::Colour{1, 1}));  // cleared blue
    }
}

TEST(ApplyConfiguration, ADescriptionTooLongToCentreStillApplies) {
    ApplyRun run;
    writeFile("syscfg.004", "new\r\n");
    const auto after = switching::applyConfiguration(run.con, 4, std::string(60, 'L'));
    EXPECT_EQ(after.exitStatus, 0);
    EXPECT_EQ(run.machine.commands.size(), 2u);
    EXPECT_EQ(readFile(run.machine.driveCDir / "config.sys"), "new\r\n");
    EXPECT_EQ(run.con.screen.at(12, 1).ch, ' ');  // the heading's leading blank, from column 1
    EXPECT_EQ(run.con.screen.at(12, 2).ch, 'C');
}

TEST(ApplyConfiguration, MissingSlotFileIsSilentAndTheOtherIsStillCopied) {
    ApplyRun run;
    writeFile("syscfg.004", "new config\r\n");
    const auto after = switching::applyConfiguration(run.con, 4, "x");
    EXPECT_EQ(after.exitStatus, 0);
    EXPECT_EQ(readFile(run.machine.driveCDir / "autoexec.bat"), "old autoexec\r\n");
    EXPECT_EQ(readFile(run.machine.driveCDir / "config.sys"), "new config\r\n");
    for (int col = 1; col <= 80; ++col) {
        EXPECT_EQ(run.con.screen.at(15, col).ch, ' ');  // nothing printed by the copies
    }
}

TEST(ApplyConfiguration, AStartUpFileThatCannotBeWrittenEndsWithStatus1) {
    ApplyRun run;
    writeFile("sysexec.002", "b\r\n");
    writeFile("syscfg.002", "c\r\n");
    std::filesystem::remove_all(run.machine.driveCDir);
    const auto after = switching::applyConfiguration(run.con, 2, "x");
    EXPECT_TRUE(after.ends);
    EXPECT_EQ(after.exitStatus, 1);
    EXPECT_EQ(run.machine.commands.size(), 2u);
    EXPECT_FALSE(run.machine.restartRoutine.has_value());  // no restart into a broken pair
}

TEST(ApplyConfiguration, F10DisarmsTheMenuKeysAndAppliesTheSelectedSlot) {
    testing_support::TempDir dir;
    platform::FakePlatform machine;
    machine.driveCDir = dir.path() / "c";
    std::filesystem::create_directories(machine.driveCDir);
    writeFile("bootmenu.da$", "a\r\nb\r\nc\r\n");
    writeFile("syscfg.013", "thirteen\r\n");
    machine.type("down down right f10");
    EXPECT_EQ(menu::runProgram(machine), 0);
    EXPECT_EQ(machine.commands.back(), "copy syscfg.013 c:\\config.sys >nul:");
    EXPECT_EQ(readFile(machine.driveCDir / "config.sys"), "thirteen\r\n");
}

TEST(WarmRestart, HandsTheRoutineOverByteForByte) {
    platform::FakePlatform machine;
    console::Console con(machine);
    switching::warmRestart(con, 7);
    ASSERT_TRUE(machine.restartRoutine.has_value());
    const std::array<std::uint8_t, 16> expected{0xB8, 0x40, 0x00, 0x8E, 0xD8, 0xC7, 0x06, 0x72,
                                                0x00, 0x34, 0x12, 0xEA, 0x00, 0x00, 0xFF, 0xFF};
    EXPECT_EQ(*machine.restartRoutine, expected);
    EXPECT_EQ(machine.restartSlot, 7);
    EXPECT_GE(machine.presents, 1);  // the progress is on the terminal before the restart
}

// A machine that is asked to end while it carries out its n-th command, as a signal during
// that copy would.
class StoppedDuring : public platform::FakePlatform {
  public:
    explicit StoppedDuring(std::size_t n) : n_(n) {}
    platform::CommandResult runStagedCommand(std::string_view line,
                                             platform::StagedFiles& staged) override {
        if (commands.size() + 1 == n_) {
            platform::requestStop();
        }
        return FakePlatform::runStagedCommand(line, staged);
    }
    // From the request on, the terminal reads as hung up, as the real one does.
    platform::Input readKey(int timeoutMs) override {
        if (platform::stopPending()) {
            return platform::Input{platform::InputKind::Hangup, {}};
        }
        return FakePlatform::readKey(timeoutMs);
    }

  private:
    std::size_t n_;
};

// A request to end during either copy abandons the staging: drive C keeps the whole old pair,
// no temporary file is left, and the program ends (through the report path) without
// restarting, saying what drive C holds.
TEST(ApplyConfiguration, ARequestToEndWhileThePairIsStagedLeavesTheOldPair) {
    for (std::size_t during : {1u, 2u}) {
        const testing_support::StopRequestReset reset;
        testing_support::TempDir dir;
        StoppedDuring machine(during);
        machine.driveCDir = dir.path() / "c";
        std::filesystem::create_directories(machine.driveCDir);
        writeFile(machine.driveCDir / "autoexec.bat", "old autoexec\r\n");
        writeFile(machine.driveCDir / "config.sys", "old config\r\n");
        writeFile("sysexec.004", "new autoexec\r\n");
        writeFile("syscfg.004", "new config\r\n");
        console::Console con(machine);
        std::optional<console::Ending> ending;
        try {
            switching::applyConfiguration(con, 4, "Four");
        } catch (const console::Failure& failure) {
            ending = failure.ending;
        }
        EXPECT_EQ(ending, console::Ending::Hangup) << during;
        EXPECT_EQ(machine.commands.size(), during) << during;
        EXPECT_EQ(readFile(machine.driveCDir / "autoexec.bat"), "old autoexec\r\n") << during;
        EXPECT_EQ(readFile(machine.driveCDir / "config.sys"), "old config\r\n") << during;
        EXPECT_EQ(testing_support::hiddenNames(machine.driveCDir).size(), 0u) << during;
        EXPECT_FALSE(machine.restartRoutine.has_value()) << during;
        EXPECT_EQ(con.notes, std::vector<std::string>{"asked to end; drive C was not changed"})
            << during;
    }
}

// A start-up file that is a directory is a write that failed (status 1), not a copy into it.
TEST(ApplyConfiguration, ADirectoryTargetFails) {
    ApplyRun run;
    std::filesystem::remove(run.machine.driveCDir / "autoexec.bat");
    std::filesystem::create_directory(run.machine.driveCDir / "AUTOEXEC.BAT");
    writeFile("sysexec.002", "new autoexec\r\n");
    writeFile("syscfg.002", "new config\r\n");
    const auto after = switching::applyConfiguration(run.con, 2, "Two");
    EXPECT_EQ(after.exitStatus, 1);
    EXPECT_TRUE(std::filesystem::is_empty(run.machine.driveCDir / "AUTOEXEC.BAT"));
}

}  // namespace
