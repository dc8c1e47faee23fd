// The switch's result on the fake machine: what it replaced, what it kept and the failure line.

#include "switching/switch_pair.hpp"

#include <gtest/gtest.h>

#include <filesystem>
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
