// The switch's result on the fake machine: what it replaced, what it kept and the failure line.

#include "switching/switch_pair.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::readFile;
using testing_support::writeFile;
using Names = std::vector<std::string>;

// An interpreter that carries the copy to c:\autoexec.bat out at once, without staging it, as
// one that knows nothing of staging does: that file is in place before the other is copied.
class AutoexecAtOnce : public platform::FakePlatform {
  public:
    platform::CommandResult runStagedCommand(std::string_view line,
                                             platform::StagedFiles& staged) override {
        if (line.find("autoexec") != std::string_view::npos) {
            return runCommand(line);
        }
        return FakePlatform::runStagedCommand(line, staged);
    }
};

struct DriveC {
    testing_support::TempDir dir;
    std::filesystem::path c = dir.path() / "c";
    DriveC() { std::filesystem::create_directories(c); }
};

TEST(SwitchPair, NamesWhatItReplacedAndWhatItKept) {
    struct Case {
        const char* name;
        bool slotBatch;     // sysexec.004 is there
        bool driveCInSlot;  // drive C's pair is slot 2's
        Names replaced, kept;
    };
    const Case cases[] = {
        {"both, drive C in no slot",
         true,
         false,
         {"c:\\autoexec.bat", "c:\\config.sys"},
         {"c:\\autoexec.bak", "c:\\config.bak"}},
        {"the slot lacks its batch file: autoexec.bat is not replaced, nor kept",
         false,
         false,
         {"c:\\config.sys"},
         {"c:\\config.bak"}},
        {"drive C is slot 2's", true, true, {"c:\\autoexec.bat", "c:\\config.sys"}, {}},
    };
    for (const Case& c : cases) {
        DriveC drive;
        platform::FakePlatform machine;
        machine.driveCDir = drive.c;
        writeFile(drive.c / "autoexec.bat", "old batch\r\n");
        writeFile(drive.c / "config.sys", "old config\r\n");
        if (c.driveCInSlot) {
            writeFile("sysexec.002", "old batch\r\n");
            writeFile("syscfg.002", "old config\r\n");
        }
        if (c.slotBatch) {
            writeFile("sysexec.004", "new batch\r\n");
        }
        writeFile("syscfg.004", "new config\r\n");
        console::Console con{machine};
        const switching::SwitchResult result = switching::switchPair(con, 4);
        EXPECT_FALSE(result.failed()) << c.name << ": " << result.failure;
        EXPECT_EQ(result.error, platform::FileError::None) << c.name;
        EXPECT_EQ(result.replaced, c.replaced) << c.name;
        EXPECT_EQ(result.kept, c.kept) << c.name;
        EXPECT_TRUE(result.reasons.empty()) << c.name;
        EXPECT_EQ(readFile(drive.c / "config.sys"), "new config\r\n") << c.name;
    }
}

// A kept copy of a file no slot holds is never replaced: switch after switch, each new file
// gets the next free name; a file a slot holds is not kept; a name that holds the same bytes
// already is named again, not written; a kept copy that a slot came to hold makes room.
TEST(SwitchPair, KeptCopiesAreNeverOverwritten) {
    using Files = std::map<std::string, std::string>;
    struct Step {
        const char* name;
        const char* batch;  // drive C's before the switch to slot 1
        const char* config;
        bool saveAsSlot3;  // drive C's pair saved as slot 3 before the switch
        Names kept;
        Files keptFiles;  // every .b?? file on drive C after it
    };
    const Step steps[] = {
        {"a pair no slot holds",
         "batch A",
         "config A",
         false,
         {"c:\\autoexec.bak", "c:\\config.bak"},
         {{"autoexec.bak", "batch A"}, {"config.bak", "config A"}}},
        {"two slot files, one of each slot",
         "slot 2 batch",
         "slot 1 config",
         false,
         {},
         {{"autoexec.bak", "batch A"}, {"config.bak", "config A"}}},
        {"another pair no slot holds",
         "batch B",
         "config B",
         false,
         {"c:\\autoexec.b01", "c:\\config.b01"},
         {{"autoexec.bak", "batch A"},
          {"config.bak", "config A"},
          {"autoexec.b01", "batch B"},
          {"config.b01", "config B"}}},
        {"a batch file kept already, a new config",
         "batch A",
         "config C",
         false,
         {"c:\\autoexec.bak", "c:\\config.b02"},
         {{"autoexec.bak", "batch A"},
          {"config.bak", "config A"},
          {"autoexec.b01", "batch B"},
          {"config.b01", "config B"},
          {"config.b02", "config C"}}},
        {"pair B saved as slot 3: config.b01 is free again",
         "batch B",
         "config D",
         true,
         {"c:\\config.b01"},
         {{"autoexec.bak", "batch A"},
          {"config.bak", "config A"},
          {"autoexec.b01", "batch B"},
          {"config.b01", "config D"},
          {"config.b02", "config C"}}},
    };
    DriveC drive;
    platform::FakePlatform machine;
    machine.driveCDir = drive.c;
    writeFile("sysexec.001", "slot 1 batch");
    writeFile("syscfg.001", "slot 1 config");
    writeFile("sysexec.002", "slot 2 batch");
    writeFile("syscfg.002", "slot 2 config");
    for (const Step& step : steps) {
        if (step.saveAsSlot3) {
            writeFile("sysexec.003", "batch B");
            writeFile("syscfg.003", "config B");
        }
        writeFile(drive.c / "autoexec.bat", step.batch);
        writeFile(drive.c / "config.sys", step.config);
        console::Console con{machine};
        const switching::SwitchResult result = switching::switchPair(con, 1);
        EXPECT_FALSE(result.failed()) << step.name << ": " << result.failure;
        EXPECT_EQ(result.kept, step.kept) << step.name;
        Files keptFiles;
        for (const auto& entry : std::filesystem::directory_iterator(drive.c)) {
            const std::string name = entry.path().filename().string();
            if (name != "autoexec.bat" && name != "config.sys") {
                keptFiles[name] = readFile(entry.path());
            }
        }
        EXPECT_EQ(keptFiles, step.keptFiles) << step.name;
        EXPECT_EQ(readFile(drive.c / "config.sys"), "slot 1 config") << step.name;
    }
}

// A kept copy takes the case of the file it keeps.
TEST(SwitchPair, AKeptCopyHasTheCaseOfItsFile) {
    DriveC drive;
    platform::FakePlatform machine;
    machine.driveCDir = drive.c;
    writeFile(drive.c / "AUTOEXEC.BAT", "old batch\r\n");
    writeFile(drive.c / "Config.sys", "old config\r\n");
    writeFile("sysexec.004", "new batch\r\n");
    writeFile("syscfg.004", "new config\r\n");
    console::Console con{machine};
    const switching::SwitchResult result = switching::switchPair(con, 4);
    EXPECT_EQ(result.kept, (Names{"c:\\AUTOEXEC.BAK", "c:\\Config.bak"}));
    EXPECT_EQ(
        testing_support::entryNames(drive.c),
        (std::vector<std::string>{"AUTOEXEC.BAK", "AUTOEXEC.BAT", "Config.bak", "Config.sys"}));
}

// The copy to c:\autoexec.bat is in place when c:\config.sys (a directory) is refused: the line
// says that only the one was replaced, and the result says which, and why.
TEST(SwitchPair, AFailureAfterTheFirstFileIsInPlaceSaysWhatDriveCHolds) {
    DriveC drive;
    AutoexecAtOnce machine;
    machine.driveCDir = drive.c;
    writeFile(drive.c / "autoexec.bat", "old batch\r\n");
    std::filesystem::create_directory(drive.c / "CONFIG.SYS");
    writeFile("sysexec.004", "new batch\r\n");
    writeFile("syscfg.004", "new config\r\n");
    console::Console con{machine};
    std::vector<switching::SwitchStep> steps;
    switching::SwitchNotices notices;
    notices.progress = [&steps](switching::SwitchStep step) { steps.push_back(step); };

    const switching::SwitchResult result = switching::switchPair(con, 4, notices);

    EXPECT_EQ(result.failure, "c:\\config.sys: Access denied; only c:\\autoexec.bat was replaced");
    EXPECT_EQ(result.error, platform::FileError::AccessError);
    EXPECT_EQ(result.replaced, Names{"c:\\autoexec.bat"});
    EXPECT_EQ(result.kept, Names{"c:\\autoexec.bak"});  // the old batch file, in no slot
    EXPECT_EQ(result.config.outcome, platform::CommandOutcome::WriteFailed);
    EXPECT_EQ(readFile(drive.c / "autoexec.bat"), "new batch\r\n");
    EXPECT_EQ(readFile(drive.c / "autoexec.bak"), "old batch\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(drive.c / "CONFIG.SYS"));
    EXPECT_EQ(steps, (std::vector<switching::SwitchStep>{switching::SwitchStep::Begins,
                                                         switching::SwitchStep::CopiesAutoexec,
                                                         switching::SwitchStep::CopiesConfig}));
}

}  // namespace
