// The golden screens through the real renderer: each is rendered for a full-featured terminal
// and played back into the tests' terminal model, which must then show every cell as the
// golden has it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_golden.hpp"
#include "support/vt_screen.hpp"
#include "terminal/renderer.hpp"
#include "text/cp437.hpp"

namespace {

using testing_support::Screen;

// Checks that the terminal shows each cell of the frame: its character, its background, and
// its foreground and blinking where there is a character to show them.
void expectShown(const Screen& terminal, const platform::Frame& frame, const std::string& name) {
    int faults = 0;
    for (int row = 1; row <= platform::kRows && faults < 5; ++row) {
        for (int col = 1; col <= platform::kCols && faults < 5; ++col) {
            const platform::Cell& cell = frame.at(row, col);
            const Screen::Shown& shown =
                terminal.cells[static_cast<std::size_t>((row - 1) * platform::kCols + col - 1)];
            std::string glyph;
            platform::cp437::appendUtf8(glyph, cell.ch);
            const bool blank = glyph == " ";
            const int fg = cell.colour.fg & 15;
            const bool blink = (cell.colour.fg & 16) != 0;
            const bool ok =
                shown.glyph == glyph && shown.pen.bg == cell.colour.bg && !shown.pen.reverse &&
                !shown.pen.bold &&
                (blank ? !shown.pen.blink : shown.pen.fg == fg && shown.pen.blink == blink);
            if (!ok) {
                ++faults;
                ADD_FAILURE() << name << ": row " << row << ", column " << col << " shows '"
                              << shown.glyph << "' in " << shown.pen.fg << " on " << shown.pen.bg
                              << (shown.pen.blink ? " blinking" : "") << "; the golden has '"
                              << glyph << "' in " << fg << " on " << int(cell.colour.bg)
                              << (blink ? " blinking" : "");
            }
        }
    }
    if (frame.cursor != platform::CursorShape::Hidden) {
        EXPECT_EQ(terminal.row, frame.cursorRow) << name << ": the cursor's row";
        EXPECT_EQ(terminal.col, frame.cursorCol) << name << ": the cursor's column";
    }
}

TEST(GoldenScreensRendered, EachShowsOnTheTerminalAsTheGoldenHasIt) {
    // One terminal for the whole run, as the program draws them one after another: the menu
    // first (drawn whole), then the changes to each next screen and back.
    const std::vector<std::string> names{"menu",
                                         "environment",
                                         "menu",
                                         "equipment",
                                         "edit_confirm",
                                         "edit_new_description",
                                         "edit_config_lines",
                                         "edit_menu_after",
                                         "switch_progress",
                                         "quit_report"};
    terminal::VtRenderer renderer{terminal::TerminalCaps{}};
    renderer.setSize(platform::kRows, platform::kCols);
    Screen terminal;
    terminal.feed(renderer.enter());
    for (const std::string& name : names) {
        const auto frame = testing_support::readGolden(name);
        ASSERT_TRUE(frame.has_value()) << name;
        terminal.feed(renderer.render(*frame));
        expectShown(terminal, *frame, name);
    }
}

}  // namespace
