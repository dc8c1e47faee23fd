#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "console/failure.hpp"
#include "console/field_reader.hpp"
#include "console/text_file.hpp"
#include "maintain/edit_description.hpp"
#include "maintain/menu_draft.hpp"
#include "maintain/startup_file.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/stop_request.hpp"
#include "support/maintain_flow.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using maintain::StartupFileForm;
using platform::Colour;
using testing_support::entryNames;
using testing_support::fieldsOf;
using testing_support::MaintainFlow;
using testing_support::readFile;
using testing_support::typeDescription;
using testing_support::writeFile;

TEST(MenuLine, EveryDescriptionReadsBackAsOneFieldAndLaterOnesStay) {
    struct Case {
        std::string text;
        std::string line;  // as written to the menu file
        std::string back;  // as the menu reads it again
    };
    const std::vector<Case> cases = {
        {"Network", "Network", "Network"},
        {"", "", ""},
        // Leading and trailing blanks and a leading tab, which the reader would trim, are enclosed.
        {"  padded  ", "\"  padded  \"", "  padded  "},
        {"say \"hi\"", "say \"hi\"", "say \"hi\""},
        // Texts the reader would split or change are enclosed.
        {"DOS 5, no EMS", "\"DOS 5, no EMS\"", "DOS 5, no EMS"},
        {" a, b ", "\" a, b \"", " a, b "},
        {"\"Quoted\" name", "\"'Quoted' name\"", "'Quoted' name"},
        {"  \"open", "\"  'open\"", "  'open"},
        {"\t\"tabbed\"", "\"\t'tabbed'\"", "\t'tabbed'"},
        {"a, \"b\"", "\"a, 'b'\"", "a, 'b'"},
        // An old enclosed field may hold a line break.
        {"two\r\nlines", "\"two\r\nlines\"", "two\r\nlines"},
        // A Ctrl-Z would end the file for the reader.
        {"end\x1ahere", "endhere", "endhere"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(maintain::menuLine(c.text), c.line) << c.text;
        const auto fields = fieldsOf(maintain::menuLine(c.text) + "\r\nnext\r\n");
        ASSERT_EQ(fields.size(), 2u) << c.text;
        EXPECT_EQ(fields[0], c.back) << c.text;
        EXPECT_EQ(fields[1], "next") << c.text;
    }
}

TEST_F(MaintainFlow, EditingSlotThreeRewritesItsConfigAndTheMenu) {
    fake.typeText("y\r");
    fake.typeText("y\r");
    fake.typeText("Network, LAN\r");
    fake.typeText("y\r");
    fake.typeText("Y\r");
    fake.typeText("FILES=30\r");
    fake.typeText("BUFFERS=20\r");
    fake.typeText("DEVICE=\"a,b\"\r");
    fake.typeText("\r");
    fake.typeText("n\r");
    EXPECT_EQ(maintain::confirmMenuEdit(con, 3), maintain::EditOutcome::BackToMenu);

    const auto menu = fieldsOf(readFile("bootmenu.da$"));
    ASSERT_EQ(menu.size(), 20u);
    EXPECT_EQ(menu[1], "Old 2");
    EXPECT_EQ(menu[2], "Network, LAN");
    EXPECT_EQ(menu[3], "Old 4");
    EXPECT_EQ(menu[19], "Old 20");
    // The draft was renamed over the menu file in one step, not deleted and renamed by commands.
    EXPECT_FALSE(fs::exists("bootmenu.tmp"));
    EXPECT_TRUE(fake.commands.empty());

    EXPECT_EQ(readFile("syscfg.003"), "FILES=30\r\nBUFFERS=20\r\nDEVICE=\"a,b\"\r\n\r\n");
    EXPECT_EQ(readFile("sysexec.003"), kOldBatch);
    // The hard copy is the old file field by field.
    EXPECT_EQ(fake.printerBytes,
              "DEVICE=C:\\DOS\\HIMEM.SYS\r\nCOUNTRY=049\r\n850\r\nC:\\DOS\\COUNTRY.SYS\r\n"
              "BUFFERS=20\r\nSHELL=C:\\COMMAND.COM\r\n\r\n");
    EXPECT_EQ(con.screen.colour, (Colour{15, 0}));
}

TEST_F(MaintainFlow, TheConfirmationScreen) {
    con.screen.colour = Colour{1, 1};
    stopped(3);
    EXPECT_EQ(row(12), std::string(15, ' ') + " Are You sure you want to reconfigure the Menu?");
    EXPECT_EQ(colourAt(12, 16), (Colour{14, 1}));
    EXPECT_EQ(colourAt(1, 1), (Colour{1, 1}));
    EXPECT_EQ(row(14, 36), "(y/n)");
    EXPECT_EQ(colourAt(14, 36), (Colour{14, 1}));
}

TEST_F(MaintainFlow, TheDescriptionScreenShowsTheFieldFromTheFile) {
    writeFile("bootmenu.da$", "a\r\nb\r\n \"Lab, 2\"  \r\nd\r\n");
    fake.typeText("y\r");
    stopped(3);
    EXPECT_EQ(row(10), "         Your third selection reads . . . \"Lab, 2\"");
    EXPECT_EQ(colourAt(10, 10), (Colour{15, 1}));
    EXPECT_EQ(colourAt(10, 43), (Colour{15, 0}));
    EXPECT_EQ(colourAt(1, 1), (Colour{15, 1}));
    EXPECT_EQ(row(14, 24), "Do you want to change it?  y/[n]");
}

TEST_F(MaintainFlow, ADescriptionTooLongForRowTenStartsOnRowEleven) {
    writeFile("bootmenu.da$", "a\r\nb\r\n" + std::string(37, 'x') + "\r\n");
    fake.typeText("y\r");
    stopped(3);
    EXPECT_EQ(row(10), "         Your third selection reads . . .");
    EXPECT_EQ(row(11), "\"" + std::string(37, 'x') + "\"");
}

TEST_F(MaintainFlow, TheReplacementIsTypedBetweenTheArrows) {
    fake.typeText("y\r");
    fake.typeText("y\r");
    stopped(9);
    EXPECT_EQ(row(10), "         Your nineth selection reads . . . \"Old 9\"");
    EXPECT_EQ(row(15, 24), "add reconfiguration between the arrows");
    EXPECT_EQ(row(17, 24), "\x1a" + std::string(27, ' ') + "\x1b");
    EXPECT_EQ(con.screen.row, 18);
    EXPECT_EQ(con.screen.col, 25);
    EXPECT_EQ(con.screen.colour, (Colour{15, 0}));
}

TEST_F(MaintainFlow, AnswersOtherThanYesOrNoChangeNothing) {
    const std::string menu = readFile("bootmenu.da$");
    for (const char* answer : {"yes", " y", "Y ", "x", ""}) {
        fake.typeText(std::string(answer) + "\r");
        EXPECT_EQ(maintain::confirmMenuEdit(con, 3), maintain::EditOutcome::BackToMenu) << answer;
    }
    // At the second question only "Y" or "y" goes on; the rest, "N" and empty included,
    // return without a word written.
    for (const char* answer : {"n", "N", "", "x", "yes"}) {
        fake.typeText("y\r");
        fake.typeText(std::string(answer) + "\r");
        EXPECT_EQ(maintain::confirmMenuEdit(con, 3), maintain::EditOutcome::BackToMenu) << answer;
    }
    EXPECT_EQ(fake.pendingKeys(), 0u);
    EXPECT_EQ(readFile("bootmenu.da$"), menu);
    EXPECT_EQ(readFile("syscfg.003"), kOldConfig);
    EXPECT_FALSE(fs::exists("bootmenu.tmp"));
    EXPECT_TRUE(fake.commands.empty());
}

// The quit report itself is the menu's to show (menu_test: F3AndNoEndWithTheQuitReport).
TEST_F(MaintainFlow, NoAtTheConfirmationQuits) {
    for (const char* answer : {"N", "n"}) {
        fake.typeText(std::string(answer) + "\r");
        const std::string before = readFile("bootmenu.da$");
        EXPECT_EQ(maintain::confirmMenuEdit(con, 3), maintain::EditOutcome::Quit) << answer;
        EXPECT_EQ(readFile("bootmenu.da$"), before);
        EXPECT_EQ(readFile("syscfg.003"), kOldConfig);
    }
}

TEST_F(MaintainFlow, ADraftCopiesEveryFieldAndPadsAShortFile) {
    struct Case {
        std::string menu;
        int slot;
        std::string draft;
    };
    const std::vector<Case> cases = {
        // Two fields on one line stay two; an enclosed old field stays one.
        {"a\r\nDOS 5, no EMS\r\n\"x, y\"\r\nd\r\n", 1,
         "New\r\nDOS 5\r\nno EMS\r\n\"x, y\"\r\nd\r\n"},
        // 22 fields: all are copied.
        {"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n14\r\n15\r\n16\r\n"
         "17\r\n18\r\n19\r\n20\r\n21\r\n22\r\n",
         20,
         "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n14\r\n15\r\n16\r\n"
         "17\r\n18\r\n19\r\nNew\r\n21\r\n22\r\n"},
        // Fewer fields than the slot: empty lines up to it.
        {"a\r\nb\r\n", 5, "a\r\nb\r\n\r\n\r\nNew\r\n"},
        {"a\r\nb", 3, "a\r\nb\r\nNew\r\n"},
    };
    for (const Case& c : cases) {
        writeFile("bootmenu.da$", c.menu);
        writeFile(std::string("syscfg.0") + (c.slot < 10 ? "0" : "") + std::to_string(c.slot), "");
        writeFile(std::string("sysexec.0") + (c.slot < 10 ? "0" : "") + std::to_string(c.slot), "");
        fake.typeText("y\r");
        fake.typeText("y\r");
        fake.typeText("New\r");
        fake.typeText("n\r");
        fake.typeText("n\r");
        maintain::confirmMenuEdit(con, c.slot);
        EXPECT_EQ(readFile("bootmenu.da$"), c.draft) << c.menu;
    }
    // A slot beyond the file's fields shows an empty description, not another slot's.
    writeFile("bootmenu.da$", "a\r\n");
    fake.typeText("y\r");
    stopped(4);
    EXPECT_EQ(row(10), "         Your fourth selection reads . . . \"\"");
}

TEST_F(MaintainFlow, TheSlotFileListingIsFieldByField) {
    fake.typeText("y\r");
    fake.typeText("y\r");
    fake.typeText("New\r");
    stopped(3);
    EXPECT_EQ(row(1), "This is your old Config.sys file \"syscfg.003\" for rewrite");
    EXPECT_EQ(row(2), "do you want to change it?");
    const std::vector<std::string> listing = {"",
                                              "DEVICE=C:\\DOS\\HIMEM.SYS",
                                              "COUNTRY=049",
                                              "850",
                                              "C:\\DOS\\COUNTRY.SYS",
                                              "BUFFERS=20",
                                              "SHELL=C:\\COMMAND.COM",
                                              "",
                                              "",
                                              "y/[n]"};
    for (std::size_t i = 0; i < listing.size(); ++i) {
        EXPECT_EQ(row(static_cast<int>(i) + 3), listing[i]) << "row " << i + 3;
    }
    // Stopped there: the menu file and the slot files are untouched, no draft is left.
    EXPECT_EQ(readFile("syscfg.003"), kOldConfig);
    EXPECT_EQ(fieldsOf(readFile("bootmenu.da$"))[2], "Old 3");
    EXPECT_FALSE(fs::exists("bootmenu.tmp"));
}

TEST_F(MaintainFlow, TheBatchFormListsItsOwnTitle) {
    fake.typeText("y\r");
    fake.typeText("y\r");
    fake.typeText("New\r");
    fake.typeText("\r");
    stopped(3);
    EXPECT_EQ(row(1), "This is your old Autoexec.bat file \"sysexec.003\" for rewrite");
    EXPECT_EQ(row(4), "@ECHO OFF");
    EXPECT_EQ(row(5), "PATH C:\\DOS");
    EXPECT_EQ(row(7), "y/[n]");
}

TEST_F(MaintainFlow, HardCopyAnswersDifferBetweenTheForms) {
    struct Case {
        StartupFileForm form;
        const char* answer;
        bool prints;
    };
    const std::vector<Case> cases = {
        {StartupFileForm::DeviceConfig, "Y", true},  {StartupFileForm::DeviceConfig, "y", true},
        {StartupFileForm::DeviceConfig, "P", false}, {StartupFileForm::DeviceConfig, "", false},
        {StartupFileForm::StartupBatch, "P", true},  {StartupFileForm::StartupBatch, "p", true},
        {StartupFileForm::StartupBatch, "Y", false}, {StartupFileForm::StartupBatch, "n", false},
    };
    for (const Case& c : cases) {
        writeFile("slot.txt", "A=1,2\r\n");
        fake.printerBytes.clear();
        con.screen.row = 1;
        con.screen.col = 1;
        fake.typeText(std::string(c.answer) + "\r");
        fake.typeText("\r");
        maintain::rewriteStartupFile(con, "slot.txt", c.form);
        EXPECT_EQ(fake.printerBytes, c.prints ? "A=1\r\n2\r\n" : "") << c.answer;
        EXPECT_EQ(readFile("slot.txt"), "\r\n");
    }
}

TEST_F(MaintainFlow, TheRewriteNumbersItsLinesAndWritesThemAsTyped) {
    fake.typeText("n\r");
    std::string expected;
    for (int n = 1; n <= 10; ++n) {
        const std::string line = "REM line " + std::to_string(n);
        fake.typeText(line + "\r");
        expected += line + "\r\n";
    }
    fake.typeText("  LH C:\\MOUSE, \"q\"\r");
    fake.typeText("\r");
    expected += "  LH C:\\MOUSE, \"q\"\r\n\r\n";
    con.screen.row = 1;
    con.screen.col = 1;
    maintain::rewriteStartupFile(con, "syscfg.003", StartupFileForm::DeviceConfig);

    EXPECT_EQ(row(1), "Do you want a hardcopy before rewriting?  n");
    EXPECT_EQ(row(2), "Start writing your new Config.sys, complete it with a CR on a blank line");
    EXPECT_EQ(row(3), "Line  1 :  REM line 1");
    EXPECT_EQ(row(12), "Line  10 :  REM line 10");
    EXPECT_EQ(row(13), "Line  11 :    LH C:\\MOUSE, \"q\"");
    EXPECT_EQ(row(14), "Line  12 :");
    EXPECT_EQ(readFile("syscfg.003"), expected);
    EXPECT_TRUE(fake.printerBytes.empty());
}

TEST_F(MaintainFlow, ABreakOrAHangUpDuringTheRewriteLeavesTheOldFile) {
    const std::string menu = readFile("bootmenu.da$");
    fake.typeText("y\r");
    fake.typeText("y\r");
    fake.typeText("New\r");
    fake.typeText("y\r");
    fake.typeText("n\r");
    fake.typeText("FILES=30\r");
    fake.typeText("BUF\x03");
    const console::Failure broken = stopped(3);
    EXPECT_EQ(broken.ending, console::Ending::Break);
    EXPECT_EQ(row(con.screen.row, 1, 26), "Line  2 :  BUF*Break*");
    EXPECT_EQ(readFile("syscfg.003"), kOldConfig);
    EXPECT_EQ(readFile("bootmenu.da$"), menu);

    fake.typeText("y\r");
    fake.typeText("y\r");
    fake.typeText("New\r");
    fake.typeText("y\r");
    fake.typeText("n\r");
    fake.typeText("FILES=30\r");
    EXPECT_EQ(stopped(3).ending, console::Ending::Hangup);
    EXPECT_EQ(readFile("syscfg.003"), kOldConfig);
    EXPECT_EQ(readFile("bootmenu.da$"), menu);
    EXPECT_FALSE(fs::exists("bootmenu.tmp"));
    for (const std::string& name : entryNames(".")) {
        EXPECT_TRUE(name == "drive_c" || name == "bootmenu.da$" || name == "syscfg.003" ||
                    name == "sysexec.003")
            << "left behind: " << name;
    }
}

TEST_F(MaintainFlow, FailuresLeaveTheFilesAsTheyWere) {
    const std::string menu = readFile("bootmenu.da$");
    // A missing slot file ends the flow as its review starts.
    fs::remove("syscfg.003");
    fake.typeText("y\r");
    fake.typeText("y\r");
    fake.typeText("New\r");
    const console::Failure missing = stopped(3);
    EXPECT_EQ(missing.message, "File not found");
    EXPECT_EQ(readFile("bootmenu.da$"), menu);
    EXPECT_FALSE(fs::exists("bootmenu.tmp"));

    // No printer for the hard copy: the slot file has not been touched yet.
    writeFile("syscfg.003", kOldConfig);
    fake.printerOpenStatus = platform::PrinterStatus::Unavailable;
    fake.typeText("y\r");
    fake.typeText("y\r");
    fake.typeText("New\r");
    fake.typeText("y\r");
    fake.typeText("Y\r");
    const console::Failure noPrinter = stopped(3);
    EXPECT_EQ(noPrinter.message, "Device unavailable");
    EXPECT_EQ(readFile("syscfg.003"), kOldConfig);
    EXPECT_EQ(readFile("bootmenu.da$"), menu);

    // An empty menu file has no field for the description.
    writeFile("bootmenu.da$", "   ");
    fake.typeText("y\r");
    EXPECT_EQ(stopped(3).message, "Input past end of file");
    fs::remove("bootmenu.da$");
    fake.typeText("y\r");
    EXPECT_EQ(stopped(3).message, "File not found");
}

TEST_F(MaintainFlow, ALeftoverDraftIsReplaced) {
    writeFile("bootmenu.tmp", "stale\r\n");
    fake.typeText("y\r");
    fake.typeText("y\r");
    fake.typeText("New\r");
    fake.typeText("n\r");
    fake.typeText("n\r");
    maintain::confirmMenuEdit(con, 3);
    EXPECT_EQ(fieldsOf(readFile("bootmenu.da$"))[2], "New");
    EXPECT_FALSE(fs::exists("bootmenu.tmp"));
}

// No draft this run wrote outlives a failed edit; one it did not write is not its to remove.
TEST_F(MaintainFlow, AFailedEditLeavesNoDraftOfItsOwn) {
    struct Case {
        const char* what;
        std::function<void()> answers;  // the keys before the script runs out (a hang-up)
        bool draftWritten;              // this run's own draft replaced the one there before
    };
    const std::vector<Case> cases = {
        {"at the confirmation", [] {}, false},
        {"at the description",
         [this] {
             fake.typeText("y\r");
             fake.typeText("y\r");
         },
         false},
        {"at the first review", [this] { typeDescription(fake, "New"); }, true},
        {"after the reviews' printer failed",
         [this] {
             typeDescription(fake, "New");
             fake.typeText("y\r");
             fake.typeText("Y\r");
         },
         true},
    };
    for (const auto& c : cases) {
        // Another run's draft, or one an earlier run left: which, no run can tell, so only a
        // draft this run wrote itself is removed.
        writeFile("bootmenu.tmp", "stale\r\n");
        fake.printerOpenStatus = platform::PrinterStatus::Unavailable;
        c.answers();
        stopped(3);
        EXPECT_EQ(fs::exists("bootmenu.tmp"), !c.draftWritten) << c.what;
        EXPECT_EQ(fieldsOf(readFile("bootmenu.da$"))[2], "Old 3") << c.what;
        EXPECT_TRUE(testing_support::hiddenNames(".").empty()) << c.what;
    }
}

// A Ctrl-Z would be dropped when written: it is refused with the bell as it is typed, so the
// screen and the file agree. Other slots' descriptions come back exactly as they were read.
TEST_F(MaintainFlow, TheMenuFileKeepsEveryFieldAsItWasRead) {
    writeFile("bootmenu.da$", "\"  two\"\r\n\"\tthree\"\r\nold\r\n\"four  \"\r\n\" a, b \"\r\n");
    const auto before = fieldsOf(readFile("bootmenu.da$"));
    typeDescription(fake,
                    "A\x1a"
                    "B");
    fake.typeText("n\r");
    fake.typeText("n\r");
    const int bellsBefore = fake.bells;
    maintain::confirmMenuEdit(con, 3);
    EXPECT_EQ(fake.bells, bellsBefore + 1);
    auto expected = before;
    expected[2] = "AB";
    EXPECT_EQ(fieldsOf(readFile("bootmenu.da$")), expected);
}

}  // namespace

namespace {

// A machine on which another run of the program changes the menu's files while this one waits
// for its first key after the description: the moment between the draft and its commit.
class OtherRunMidway : public platform::FakePlatform {
  public:
    OtherRunMidway(std::function<void()> change, std::size_t keysLeft)
        : change_(std::move(change)), keysLeft_(keysLeft) {}
    platform::Input readKey(int timeoutMs) override {
        if (change_ && timeoutMs != 0 && pendingKeys() == keysLeft_) {
            std::exchange(change_, nullptr)();
        }
        return FakePlatform::readKey(timeoutMs);
    }

  private:
    std::function<void()> change_;
    std::size_t keysLeft_;  // the wait for a key at which the other run acts
};

// The waits: for the description (its 10 keys and the reviews' 4 are left), and for the first
// review's answer (the reviews' 4 are left), after the draft.
constexpr std::size_t kBeforeTheDraft = 14;
constexpr std::size_t kAfterTheDraft = 4;

// What the other run does, as the program does it: a new file renamed over the name.
void replaceWhole(const std::string& name, const std::string& bytes) {
    writeFile(name + ".other", bytes);
    fs::rename(name + ".other", name);
}

}  // namespace

// Two F3 runs on one menu file: an edit the other run committed before this run's draft is
// kept beside this one; this run's commit is refused when the other has replaced the menu
// file or the draft after it. The other run's work stays, the failure names the menu file,
// and the description typed is said rather than dropped without a word.
TEST(MaintainTwoRuns, NoEditIsLostWithoutAWord) {
    const std::string otherMenu = [] {
        std::string menu;
        for (int n = 1; n <= 20; ++n) {
            menu += (n == 5 ? "Other run's 5" : "Old " + std::to_string(n)) + "\r\n";
        }
        return menu;
    }();
    std::string both = otherMenu;
    both.replace(both.find("Old 3"), 5, "New three");
    struct Case {
        const char* what;
        std::size_t keysLeft;
        std::function<void()> change;
        std::string menuAfter;  // empty: the menu as it was
        bool refused;
        std::string draftAfter;  // the other run's draft, still there for it; empty: none
    };
    const std::vector<Case> cases = {
        {"the menu file committed by the other run before the draft", kBeforeTheDraft,
         [&] { replaceWhole("bootmenu.da$", otherMenu); }, both, false, ""},
        {"the menu file committed by the other run after the draft", kAfterTheDraft,
         [&] { replaceWhole("bootmenu.da$", otherMenu); }, otherMenu, true, ""},
        {"the draft replaced by the other run's", kAfterTheDraft,
         [&] { replaceWhole("bootmenu.tmp", otherMenu + "longer\r\n"); }, "", true,
         otherMenu + "longer\r\n"},
    };
    for (const Case& c : cases) {
        const testing_support::TempDir dir;
        fs::create_directory("drive_c");
        std::string menu;
        for (int n = 1; n <= 20; ++n) {
            menu += "Old " + std::to_string(n) + "\r\n";
        }
        writeFile("bootmenu.da$", menu);
        writeFile("syscfg.003", "FILES=20\r\n");
        writeFile("sysexec.003", "PATH C:\\DOS\r\n");
        OtherRunMidway machine(c.change, c.keysLeft);
        console::Console con(machine);
        typeDescription(machine, "New three");
        machine.typeText("n\r");
        machine.typeText("n\r");
        std::optional<console::Failure> failure;
        try {
            maintain::confirmMenuEdit(con, 3);
        } catch (const console::Failure& f) {
            failure = f;
        }
        EXPECT_EQ(readFile("bootmenu.da$"), c.menuAfter.empty() ? menu : c.menuAfter) << c.what;
        EXPECT_EQ(fs::exists("bootmenu.tmp") ? readFile("bootmenu.tmp") : "", c.draftAfter)
            << c.what;
        if (!c.refused) {
            EXPECT_FALSE(failure.has_value()) << c.what;
            EXPECT_TRUE(con.notes.empty()) << c.what;
            continue;
        }
        ASSERT_TRUE(failure.has_value()) << c.what;
        EXPECT_EQ(failure->message, console::message::kChangedMeanwhile) << c.what;
        EXPECT_EQ(failure->subject, "bootmenu.da$") << c.what;
        EXPECT_EQ(
            con.notes,
            std::vector<std::string>{"the description typed for slot 3 was not saved: New three"})
            << c.what;
    }
}
