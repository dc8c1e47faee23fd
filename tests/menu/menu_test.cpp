/*
 * Runs the boot menu against a fake machine and compares what it leaves on the screen with the
 * expected text, colours and cursor. Most tests follow one path: create a ProgramRun, write
 * bootmenu.da$ and perhaps config.sys, script the keys, call go(), then read machine.lastFrame.
 * The ProgramRun or TempDir has to exist before the files are written, because the tests name
 * bootmenu.da$ without a directory. Other tests skip the whole program and call the drawing, move,
 * file reading or slot naming functions directly. Screen rows and columns count from 1, while
 * offsets into row strings count from 0.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/keyboard.hpp"
#include "console/screen.hpp"
#include "menu/dispatch.hpp"
#include "menu/main_menu.hpp"
#include "menu/menu_file.hpp"
#include "menu/program.hpp"
#include "platform/fake/fake_platform.hpp"
#include "slots/slots.hpp"
#include "support/screen_dump.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::colourRow;
using testing_support::textRow;
using testing_support::writeFile;

// The last item gets its line end too, and an empty item becomes a blank line, which the menu
// reads as an empty entry.
std::string lines(std::initializer_list<std::string_view> items) {
    std::string out;
    for (auto item : items) {
        out += item;
        out += "\r\n";
    }
    return out;
}

// For a string of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the result
// is empty. Tests rely on this to compare a blank row with "".
std::string trimmed(std::string s) {
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

// Takes a string rather than a char because the frame characters are several bytes long in UTF-8.
std::string repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

std::string blanks(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

// A left-column entry row as the menu draws it: "  n) ", the centring blanks, the text.
std::string leftEntry(int slot, std::string_view text, int centring) {
    // The extra blank before a one-digit slot lines up the closing brackets, so the text field
    // starts after nine columns for slot 1 and slot 10 alike. Trimming leaves an empty entry
    // ending at its ")".
    return trimmed(blanks(4) + (slot < 10 ? "  " : " ") + std::to_string(slot) + ") " +
                   blanks(centring) + std::string(text));
}

// Runs the program until its keys run out (the fake terminal then hangs up).
struct ProgramRun {
    // Declared before machine, so the directory exists before the platform is built and is removed
    // after it is gone.
    testing_support::TempDir dir;
    platform::FakePlatform machine;
    // Starts at a value that differs from the 0 and 1 the tests expect, so a run that never
    // happened cannot pass for one that did.
    int status = -1;
    ProgramRun() { machine.driveCDir = dir.path() / "c"; }
    int go() {
        status = menu::runProgram(machine);
        return status;
    }
    std::string row(int r) const { return trimmed(textRow(machine.lastFrame, r)); }
    // The left half of an entry row (columns 1..44).
    std::string left(int r) const { return trimmed(textRow(machine.lastFrame, r).substr(0, 44)); }
};

TEST(MainMenu, LayoutCharactersAndColours) {
    ProgramRun run;
    writeFile("bootmenu.da$", lines({"Standard", "", "Network client"}));
    run.go();
    const auto& frame = run.machine.lastFrame;
    EXPECT_EQ(run.row(1), "╔" + repeat("═", 78) + "╗");
    EXPECT_EQ(run.row(2), "║" + blanks(33) + "Quellhaven" + blanks(35) + "║");
    EXPECT_EQ(run.row(3), "║" + blanks(34) + "Orlindar" + blanks(36) + "║");
    EXPECT_EQ(run.row(4), "║" + blanks(29) + "TAVRIN Version 3.1" + blanks(31) + "║");
    EXPECT_EQ(run.row(6), "╚" + repeat("═", 78) + "╝");
    EXPECT_EQ(run.row(8), blanks(19) + " m a k e  y o u r  s e l e c t i o n :");
    EXPECT_EQ(run.left(10), leftEntry(1, "Standard", 10));
    EXPECT_EQ(run.left(11), leftEntry(2, "", 0));
    EXPECT_EQ(run.left(12), leftEntry(3, "Network client", 6));
    EXPECT_EQ(run.left(19), leftEntry(10, "", 0));
    // Slot 11 stands on row 10 from column 45.
    EXPECT_EQ(frame.at(10, 46).ch, '1');
    EXPECT_EQ(frame.at(10, 47).ch, '1');
    EXPECT_EQ(frame.at(10, 48).ch, ')');
    EXPECT_EQ(run.row(25),
              "↑→↓← to select, [F1] to quit, [F2] √ environment, [F3] to edit, [F10] reconfig");
    // Colours: frame 11, header 14, title 10, highlight blinking 15, entries 11, legend 10.
    EXPECT_EQ(colourRow(frame, 1), std::string(80, 'b'));
    EXPECT_EQ(colourRow(frame, 2).substr(34, 10), std::string(10, 'e'));
    EXPECT_EQ(colourRow(frame, 8).substr(19, 39), std::string(39, 'a'));
    // The highlight spans the whole entry: 5 columns of "  1) ", 10 centring blanks and the 8
    // letters of "Standard" make 23.
    EXPECT_EQ(colourRow(frame, 10).substr(4, 23), std::string(23, 'F'));
    // An empty entry still colours its 5 columns of number and bracket.
    EXPECT_EQ(colourRow(frame, 11).substr(4, 5), std::string(5, 'b'));
    EXPECT_EQ(colourRow(frame, 25).substr(0, 78), std::string(78, 'a'));
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) {
            ASSERT_EQ(frame.at(r, c).colour.bg, 1) << r << "," << c;
        }
    }
    // The legend is 78 characters long, so column 79 is the first one past it.
    EXPECT_EQ(frame.at(25, 79).ch, ' ');
}

TEST(MainMenu, EntriesAreCentredInTheirField) {
    // Each pair is a text length and the blanks expected before it. The values fit 14 - (length +
    // 1) / 2 with halves rounded to the even number, and never below 0: length 2 gives 1.5,
    // rounded to 2, so 12 blanks; length 4 gives 2.5, also rounded to 2, so 12 again.
    const std::pair<std::size_t, int> cases[] = {{0, 14}, {1, 13}, {2, 12}, {4, 12}, {5, 11},
                                                 {13, 7}, {25, 1}, {26, 0}, {27, 0}};
    for (auto [length, blanks] : cases) {
        platform::FakePlatform machine;
        console::Console con(machine);
        menu::MenuState state;
        state.entries[11] = std::string(length, 'd');
        menu::drawMenuEntry(con, state, 11, {11, 1});
        int firstD = 0;
        // Slot 11 starts at column 45 and its number takes 5 columns, so the text field begins at
        // 50. The search stops at the first 'd'; with length 0 there is none, firstD stays 0 and
        // only the cursor is checked.
        for (int c = 50; c <= 80 && firstD == 0; ++c) {
            if (con.screen.at(10, c).ch == 'd') {
                firstD = c;
            }
        }
        if (length > 0) {
            EXPECT_EQ(firstD, 50 + blanks) << length;
        }
        // Drawing an entry must leave the cursor at the position passed in, here {11, 1}, and not
        // after the text.
        EXPECT_EQ(con.screen.row, 11);
        EXPECT_EQ(con.screen.col, 1);
    }
}

// The right text field runs from column 50 to 80, which is 31 cells. A text of 32 is not split at
// the edge: it moves as a whole to column 1 of the row below, so slot 16, which belongs to row 15,
// has its text on row 16.
TEST(MainMenu, RightColumnDescriptionOf31FitsAnd32StartsOnTheNextRow) {
    platform::FakePlatform machine;
    console::Console con(machine);
    menu::MenuState state;
    state.entries[15] = std::string(31, 'a');
    menu::drawMenuEntry(con, state, 15, {11, 1});
    EXPECT_EQ(con.screen.at(14, 50).ch, 'a');
    EXPECT_EQ(con.screen.at(14, 80).ch, 'a');
    state.entries[16] = std::string(32, 'b');
    menu::drawMenuEntry(con, state, 16, {11, 1});
    EXPECT_EQ(con.screen.at(15, 50).ch, ' ');
    EXPECT_EQ(con.screen.at(16, 1).ch, 'b');
    EXPECT_EQ(con.screen.at(16, 32).ch, 'b');
}

TEST(Selection, MovesAndTheirWrapRules) {
    using console::Trap;
    struct Case {
        Trap trap;
        int from, to;
    };
    // Up and Down run through all twenty; Left and Right go to the slot beside on the same
    // row (10 to 20 and 11 to 1 as well) and stay where there is none.
    const Case cases[] = {{Trap::Up, 1, 20},     {Trap::Down, 20, 1},   {Trap::Up, 11, 10},
                          {Trap::Down, 10, 11},  {Trap::Left, 15, 5},   {Trap::Right, 3, 13},
                          {Trap::Left, 4, 4},    {Trap::Right, 14, 14}, {Trap::Right, 10, 20},
                          {Trap::Right, 11, 11}, {Trap::Left, 10, 10},  {Trap::Left, 11, 1}};
    for (const Case& c : cases) {
        // Indexed by the numeric value of Trap, so this list has to keep the order of that enum or
        // failures will name the wrong key.
        constexpr const char* kNames[] = {"F1", "F2",   "F3",    "F4",  "F10",
                                          "Up", "Left", "Right", "Down"};
        EXPECT_EQ(menu::moveTarget(c.trap, c.from), c.to)
            << kNames[static_cast<int>(c.trap)] << " from " << c.from;
    }
}

TEST(Selection, ASequenceOfMovesLeavesOneHighlightedEntry) {
    ProgramRun run;
    writeFile("bootmenu.da$", lines({"one", "two", "three"}));
    run.machine.type("down down right left left right");
    run.go();
    const auto& frame = run.machine.lastFrame;
    // 1 -> 2 -> 3 -> 13 -> 3 -> 3 -> 13
    for (int slot = 1; slot <= 20; ++slot) {
        // Both columns of entries use rows 10 to 19: slot 3 gives 3 + 9 = 12, and slot 13 gives 13
        // - 1 = 12.
        const int r = slot <= 10 ? slot + 9 : slot - 1;
        const int c = slot <= 10 ? 5 : 45;
        // Offset 2 is the last digit of the slot number for one-digit and two-digit slots alike.
        // 31 is 15 plus the blink bit 16. Checking all twenty slots shows that the earlier stops
        // lost their highlight.
        EXPECT_EQ(frame.at(r, c + 2).colour.fg, slot == 13 ? 31 : 11) << slot;
    }
}

TEST(Program, StartsWithTheLabelLineOffAndNineWaitingKeystrokesDiscarded) {
    // Used only for its directory and its machine. The menu is built by hand instead of through
    // go(), so that the type-ahead buffer can be inspected afterwards.
    ProgramRun run;
    writeFile("bootmenu.da$", "");
    // Ten keystrokes wait when the menu is built; the menu's nine polls take nine of them.
    run.machine.typeText("zabcdefghij");
    platform::FakePlatform& m = run.machine;
    console::Console con(m);
    menu::MenuState state;
    m.readKey(-1);  // the batch arrives (its "z" is taken here): ten keystrokes wait
    menu::buildMainMenu(con, state);
    // An assertion that stops the test, because front() on an empty buffer is undefined. The polls
    // take "a" to "i", which leaves "j".
    ASSERT_EQ(con.keys.typeAhead.size(), 1u);
    EXPECT_EQ(con.keys.typeAhead.front(), platform::ordinary('j'));
    EXPECT_FALSE(con.screen.labelLine);
}

TEST(Program, MissingMenuFileEndsWithTheReport) {
    ProgramRun run;
    EXPECT_EQ(run.go(), 1);
    bool found = false;
    // The row of the report is not fixed, so all are searched.
    for (int r = 1; r <= 25; ++r) {
        const std::string text = run.row(r);
        // rfind with position 0 can match only at the start of the string, which makes it a
        // starts-with test.
        if (text.rfind("File not found in module BOOTMENU at address ", 0) == 0) {
            found = true;
            // The searched text is 45 characters long. The address adds 9 more, four on each side
            // of a colon, which puts the colon at offset 49.
            EXPECT_EQ(text.size(), 54u) << text;
            EXPECT_EQ(text[49], ':');
        }
    }
    EXPECT_TRUE(found);
}

TEST(Program, InteractiveReportWaitsForAKey) {
    ProgramRun run;
    run.machine.isInteractive = true;
    run.machine.type("f1");
    EXPECT_EQ(run.go(), 1);
    int reportRow = 0;
    for (int r = 1; r <= 25; ++r) {
        if (run.row(r).rfind("File not found", 0) == 0) {
            reportRow = r;
        }
    }
    ASSERT_GT(reportRow, 0);
    EXPECT_EQ(run.row(reportRow + 1), "");
    EXPECT_EQ(run.row(reportRow + 2), "Hit any key to return to system");
    // The scripted F1 was taken by the wait for a key; without that wait it would still be
    // pending.
    EXPECT_EQ(run.machine.pendingKeys(), 0u);
}

TEST(Program, AReportAfterTheMenuSetItsBlueOnBlueIsReadable) {
    // The menu sets 1 on 1 before it reads its file: the report must not print in it.
    ProgramRun run;
    run.machine.isInteractive = true;
    run.machine.type("a");
    run.go();
    int shown = 0;
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) {
            const platform::Cell& cell = run.machine.lastFrame.at(r, c);
            if (cell.ch != ' ') {
                ++shown;
                // Masking with 15 drops the blink bit, so blinking blue on blue (17 on 1) counts
                // as unreadable too.
                EXPECT_NE(cell.colour.fg & 15, cell.colour.bg) << r << "," << c;
            }
        }
    }
    // The report line has at most 54 characters, so a count above 60 needs the prompt as well.
    EXPECT_GT(shown, 60);  // the report line and "Hit any key to return to system"
}

TEST(Program, RunningOutOfMemoryEndsWithTheReport) {
    // Fields have no length limit, so a huge file can exhaust memory part way through a screen.
    struct ExhaustedMachine : platform::FakePlatform {
        // Throws in place of really using up memory. F4 is the key that brings the program to this
        // call, and runProgram has to turn the exception into a report and status 1.
        platform::EquipmentInfo readEquipment() override { throw std::bad_alloc(); }
    };
    testing_support::TempDir dir;
    ExhaustedMachine machine;
    writeFile("bootmenu.da$", lines({"x"}));
    machine.type("f4");
    EXPECT_EQ(menu::runProgram(machine), 1);
    bool found = false;
    for (int r = 1; r <= 25; ++r) {
        found = found ||
                textRow(machine.lastFrame, r).rfind("Out of memory in module BOOTMENU", 0) == 0;
    }
    EXPECT_TRUE(found);
}

TEST(Program, UpperCaseMenuFileIsFound) {
    ProgramRun run;
    writeFile("BOOTMENU.DA$", lines({"Upper"}));
    run.go();
    EXPECT_EQ(run.left(10), leftEntry(1, "Upper", 11));
}

TEST(Program, BadMenuFilesShowWhatTheFieldsGiveAndStayResponsive) {
    std::string random;
    // A fixed seed makes the random file the same on each run, so a failure can be repeated. The
    // unsigned arithmetic wraps by definition, and the top byte of each value is used.
    std::uint32_t x = 12345;
    for (int i = 0; i < 200000; ++i) {
        x = x * 1103515245 + 12345;
        random += static_cast<char>(x >> 24);
    }
    std::string many;
    for (int i = 0; i < 10000; ++i) {
        many += "line " + std::to_string(i) + "\r\n";
    }
    const std::string cases[] = {random, std::string(4 << 20, 'm'), "no line end at all", many};
    for (const std::string& content : cases) {
        ProgramRun run;
        writeFile("bootmenu.da$", content);
        run.machine.type("down up f1");
        // F1 shows the first field of config.sys, so the file must exist for quitting to be able
        // to succeed.
        writeFile(run.machine.driveCDir / "config.sys", "REM ok\r\n");
        const int status = run.go();
        // Either a normal quit or a reported error will do for such files; a crash or a hang is
        // what this loop catches.
        EXPECT_TRUE(status == 0 || status == 1);
    }
    // A separate run without F1, since quitting would replace the menu on the screen. When the
    // keys run out, the last frame still shows the entries.
    ProgramRun run;
    writeFile("bootmenu.da$", many);
    run.machine.type("down");
    run.go();
    EXPECT_EQ(run.left(10), leftEntry(1, "line 0", 10));
    EXPECT_EQ(run.left(19), leftEntry(10, "line 9", 10));
}

TEST(MenuFile, ALineFeedAloneEndsALineAsCarriageReturnAndLineFeedDo) {
    struct Case {
        std::string content;
        std::vector<std::string> entries;  // slots 1, 2, ...
    };
    // A carriage return at the end of one refill and its line feed at the start of the next
    // are one line end still.
    const std::string wide(64 * 1024 - 1, 'w');
    // 65,535 letters and the carriage return fill exactly 64 KiB, so the line feed is the first
    // byte after that. The other rows show that a comma starts a new slot and the blank after it
    // is dropped, that quotes keep a comma in the text, and that a line feed followed by a CR LF
    // pair makes two line ends with an empty slot between them.
    const Case cases[] = {
        {"One\nTwo\nThree\n", {"One", "Two", "Three", ""}},
        {"One\r\nTwo\nThree\r\n", {"One", "Two", "Three", ""}},
        {"One\n\nThree, a comma\n", {"One", "", "Three", "a comma"}},
        {"\"Quoted, one\"\nTwo\n", {"Quoted, one", "Two"}},
        {"One\n\r\nThree\n", {"One", "", "Three"}},
        {wide + "\r\nTwo\n", {wide, "Two", ""}},
    };
    for (const Case& c : cases) {
        ProgramRun run;
        console::Console con(run.machine);
        writeFile("bootmenu.da$", c.content);
        // This variable hides the namespace of the same name, yet menu::readMenuFile below still
        // compiles, because a name before :: is looked up only among namespaces and types.
        menu::MenuState menu;
        menu::readMenuFile(con, menu);
        for (std::size_t n = 0; n < c.entries.size(); ++n) {
            EXPECT_EQ(menu.entries[n + 1], c.entries[n])
                << "slot " << n + 1 << " of [" << c.content.substr(0, 40) << "]";
        }
    }
}

TEST(QuitReport, ShowsTheFirstFieldOfConfigSys) {
    struct Case {
        std::string config;
        std::string shown;  // row 14 from column 30
    };
    // The field ends at a comma or at the line end and loses its outer blanks. Quotes protect a
    // comma, and what follows the closing quote is not shown.
    const Case cases[] = {
        {"REM Network, with EMS\r\nFILES=30\r\n", "REM Network"},
        {"  Plain first line  \r\n", "Plain first line"},
        {"\"Quoted, kept\" rest\r\n", "Quoted, kept"},
        {"\r\nFILES=30\r\n", ""},
    };
    for (const Case& c : cases) {
        ProgramRun run;
        writeFile("bootmenu.da$", lines({"x"}));
        writeFile(run.machine.driveCDir / "config.sys", c.config);
        run.machine.type("f1");
        EXPECT_EQ(run.go(), 0);
        EXPECT_EQ(run.row(10), blanks(19) + "The current configuration level is for:");
        EXPECT_EQ(run.row(14), c.shown.empty() ? "" : blanks(29) + c.shown);
        EXPECT_EQ(run.machine.lastFrame.cursorRow, 24);
        EXPECT_EQ(run.machine.lastFrame.cursorCol, 1);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(run.machine.lastFrame.at(14, 30).colour, (platform::Colour{7, 0}));
    }
}

TEST(QuitReport, F3AndNoEndWithTheQuitReport) {
    ProgramRun run;
    writeFile("bootmenu.da$", lines({"x"}));
    writeFile(run.machine.driveCDir / "config.sys", "REM Level two\r\n");
    run.machine.type("f3");
    // Answers the F3 question with "n" and Enter. The check for no pending keys at the end shows
    // that both were read.
    run.machine.typeText("n\r");
    EXPECT_EQ(run.go(), 0);
    EXPECT_EQ(run.row(10), blanks(19) + "The current configuration level is for:");
    EXPECT_EQ(run.row(14), blanks(29) + "REM Level two");
    EXPECT_EQ(run.machine.pendingKeys(), 0u);
}

TEST(QuitReport, MissingOrEmptyConfigSysEndsWithItsFailure) {
    const std::pair<const char*, const char*> cases[] = {{nullptr, "File not found"},
                                                         {"   ", "Input past end of file"}};
    for (auto [content, message] : cases) {
        ProgramRun run;
        writeFile("bootmenu.da$", lines({"x"}));
        // The directory is created in both cases, so the first one fails for lack of the file
        // itself. A file of blanks opens but holds no field, which gives the other message.
        std::filesystem::create_directories(run.machine.driveCDir);
        if (content) {
            writeFile(run.machine.driveCDir / "config.sys", content);
        }
        run.machine.type("f1");
        EXPECT_EQ(run.go(), 1);
        EXPECT_EQ(run.row(2).rfind(message, 0), 0u) << run.row(2);
        EXPECT_EQ(run.machine.lastFrame.at(10, 20).ch, ' ');  // the heading never came
    }
}

// The slot number is padded with zeros to three digits, so 7 becomes 007 and 20 becomes 020.
TEST(Slots, NamesAndOrdinalWords) {
    EXPECT_EQ(slots::configFileName(7), "syscfg.007");
    EXPECT_EQ(slots::batchFileName(7), "sysexec.007");
    EXPECT_EQ(slots::configFileName(20), "syscfg.020");
    EXPECT_EQ(slots::batchFileName(20), "sysexec.020");
    EXPECT_EQ(slots::ordinalWord(9), "nineth");
    EXPECT_EQ(slots::ordinalWord(12), "twelfth");
    EXPECT_EQ(slots::ordinalWord(20), "twentieth");
}

}  // namespace
