// Every screen of the program, whole, against its golden file in tests/golden/screens/: each
// cell's character and colours and the cursor. The program runs on the fake machine with a
// small library of slot files; BOOTMENU_UPDATE_GOLDENS=1 writes the files from the screens.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/failure.hpp"
#include "menu/program.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/screen_golden.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::matchesGolden;
using testing_support::writeFile;

// Twenty descriptions: short and long ones, empty ones, one with code page 437 letters and a
// right-column one of 31 characters, the most that fit on its row.
constexpr const char* kMenu =
    "Standard DOS set-up\r\n"
    "\r\n"
    "Network client with EMS\r\n"
    "Games\r\n"
    "\x9a"
    "berpr\x81"
    "fung\r\n"
    "Windows 3.1\r\n"
    "\r\n"
    "CD-ROM and sound card\r\n"
    "Minimal: no drivers\r\n"
    "Tenth\r\n"
    "Eleventh\r\n"
    "\"Twelfth, quoted\"\r\n"
    "\r\n"
    "Fourteenth\r\n"
    "A description of 31 characters.\r\n"
    "\r\n"
    "Seventeenth\r\n"
    "\r\n"
    "Nineteenth\r\n"
    "Twentieth\r\n";

// The program on the fake machine in a fresh directory holding the library: the menu, slot
// 3's pair (a line with a comma and a quoted one, which the review splits and unquotes) and
// drive C's pair.
struct GoldenRun {
    testing_support::TempDir dir;
    platform::FakePlatform machine;
    std::vector<std::pair<std::string, platform::Frame>> shots;
    std::optional<console::Failure> failed;

    GoldenRun() {
        machine.driveCDir = dir.path() / "c";
        machine.env = {"COMSPEC=C:\\COMMAND.COM",
                       "LIB=C:\\LIB;D:\\LIB",
                       "TMP=C:\\TEMP",
                       "INCLUDE=C:\\INCLUDE",
                       "PROMPT=$p$g",
                       "PATH=C:\\DOS;C:\\WINDOWS;C:\\NET;D:\\TOOLS",
                       "BLASTER=A220 I5 D1",
                       "windir=C:\\WINDOWS",
                       "X=a,b"};
        machine.equipment = platform::EquipmentInfo{640, 2, 1, 1, 2, 0, false};
        writeFile("bootmenu.da$", kMenu);
        writeFile(
            "syscfg.003",
            "DEVICE=C:\\DOS\\HIMEM.SYS\r\nFILES=30,BUFFERS=20\r\n\"SHELL=C:\\COMMAND.COM /P\"\r\n");
        writeFile("sysexec.003", "@ECHO OFF\r\nPATH C:\\DOS;C:\\NET\r\n");
        writeFile(machine.driveCDir / "config.sys", "REM Standard DOS set-up\r\nFILES=20\r\n");
        writeFile(machine.driveCDir / "autoexec.bat", "@ECHO OFF\r\n");
    }
    // The screen shown where the program waits for a key once the keys typed before are used.
    void shot(std::string name) {
        machine.act([this, name] { shots.emplace_back(name, machine.lastFrame); });
    }
    int go() { return menu::runProgram(machine, &failed); }
    // The screens taken, by name in order, each against its golden.
    void expectShots(const std::vector<std::string>& names) const {
        std::vector<std::string> taken;
        for (const auto& [name, frame] : shots) {
            taken.push_back(name);
            EXPECT_TRUE(matchesGolden(frame, name));
        }
        EXPECT_EQ(taken, names);
    }
};

// The failure's address comes from the line of the source that threw it: it is checked here
// against the failure and shown as XXXX:XXXX, so that the golden stays when a line moves.
void maskAddress(platform::Frame& frame, const console::Failure& failure) {
    const std::string address = console::failureAddress(failure.location);
    int found = 0;
    for (int row = 1; row <= platform::kRows; ++row) {
        for (int col = 1; col + 8 <= platform::kCols; ++col) {
            bool here = true;
            for (int i = 0; i < 9 && here; ++i) {
                here = frame.at(row, col + i).ch == static_cast<std::uint8_t>(address[i]);
            }
            for (int i = 0; i < 9 && here; ++i) {
                frame.at(row, col + i).ch = i == 4 ? ':' : 'X';
            }
            found += here ? 1 : 0;
        }
    }
    EXPECT_EQ(found, 1) << "the address " << address << " is not shown once";
}

TEST(GoldenScreens, TheMenuAndTheQuitReport) {
    GoldenRun run;
    run.shot("menu");
    run.machine.type("f1");
    EXPECT_EQ(run.go(), 0);
    run.expectShots({"menu"});
    EXPECT_TRUE(matchesGolden(run.machine.lastFrame, "quit_report"));
}

TEST(GoldenScreens, EnvironmentAndEquipmentAtTheirKeyPause) {
    GoldenRun run;
    run.machine.type("f2");
    run.shot("environment");
    run.machine.type("enter f4");
    run.shot("equipment");
    run.machine.type("enter");
    run.shot("menu");  // built again as it was
    run.go();
    run.expectShots({"environment", "equipment", "menu"});
}

TEST(GoldenScreens, EachPromptAndReviewOfTheEdit) {
    GoldenRun run;
    run.machine.type("down down f3");
    run.shot("edit_confirm");
    run.machine.typeText("y\r");
    run.shot("edit_description");
    run.machine.typeText("y\r");
    run.shot("edit_new_description");
    run.machine.typeText("Network client, new\r");
    run.shot("edit_config_review");
    run.machine.typeText("y\r");
    run.shot("edit_config_hard_copy");
    run.machine.typeText("y\r");
    run.machine.typeText("FILES=40\rBUFFERS=30\r");
    run.shot("edit_config_lines");
    run.machine.typeText("\r");
    run.shot("edit_batch_review");
    run.machine.typeText("y\r");
    run.shot("edit_batch_hard_copy");
    run.machine.typeText("p\r@ECHO OFF\r");
    run.shot("edit_batch_lines");
    run.machine.typeText("\r");
    run.shot("edit_menu_after");
    run.go();
    run.expectShots({"edit_confirm", "edit_description", "edit_new_description",
                     "edit_config_review", "edit_config_hard_copy", "edit_config_lines",
                     "edit_batch_review", "edit_batch_hard_copy", "edit_batch_lines",
                     "edit_menu_after"});
}

TEST(GoldenScreens, TheProgressOfASwitch) {
    GoldenRun run;
    run.machine.type("down down f10");
    EXPECT_EQ(run.go(), 0);
    ASSERT_EQ(run.machine.restartSlot, 3);
    EXPECT_TRUE(matchesGolden(run.machine.lastFrame, "switch_progress"));
}

TEST(GoldenScreens, TheFailureReportAndItsKeyWait) {
    {
        GoldenRun run;  // F1 without config.sys on drive C
        std::filesystem::remove(run.machine.driveCDir / "config.sys");
        run.machine.type("f1");
        EXPECT_EQ(run.go(), 1);
        ASSERT_TRUE(run.failed.has_value());
        platform::Frame frame = run.machine.lastFrame;
        maskAddress(frame, *run.failed);
        EXPECT_TRUE(matchesGolden(frame, "failure_report"));
    }
    GoldenRun run;  // no menu file, at a terminal: the report waits for a key
    std::filesystem::remove("bootmenu.da$");
    run.machine.isInteractive = true;
    run.shot("failure_key_wait");
    run.machine.type("enter");
    EXPECT_EQ(run.go(), 1);
    ASSERT_TRUE(run.failed.has_value());
    ASSERT_EQ(run.shots.size(), 1u);
    maskAddress(run.shots[0].second, *run.failed);
    run.expectShots({"failure_key_wait"});
}

}  // namespace
