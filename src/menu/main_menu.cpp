/*
 * Paints the text-mode menu screen in layers: a double-line frame, the header inside it, a key
 * legend, a title and the slot rows in two columns. buildMainMenu first loads the entries into the
 * shared MenuState, so a failure while reading leaves before the screen is cleared. drawMenuEntry
 * reads that state without changing it, which lets a single row be redrawn in place in other
 * colours.
 */
#include "menu/main_menu.hpp"

#include <algorithm>
#include <string>

#include "console/colours.hpp"
#include "console/keyboard.hpp"
#include "console/screen.hpp"
#include "menu/menu_file.hpp"

namespace menu {

namespace colour = console::colour;
namespace {

using console::End;

// One line for each inner row of the frame; the loop in buildMainMenu counts to four, so the two
// must change together.
constexpr std::string_view kHeader[] = {
    "Quellhaven",
    "Orlindar",
    "TAVRIN Version 3.1",
    "Twenty start-up configurations, one key away",
};

constexpr std::string_view kTitle = " m a k e  y o u r  s e l e c t i o n : ";

// The arrows (codes 24, 26, 25, 27) and the check mark (251) are code page 437 characters.
const std::string kLegend = std::string("\x18\x1a\x19\x1b") + " to select, [F1] to quit, [F2] " +
                            "\xfb" + " environment, [F3] to edit, [F10] reconfig";

void drawFrame(console::Console& con) {
    // One row's text, its corners and middle changed from row to row.
    std::string line(80, '\xcd');
    line.front() = '\xc9';
    line.back() = '\xbb';
    console::locate(con, 1, 1);
    console::print(con, line);
    std::fill(line.begin() + 1, line.end() - 1, ' ');
    line.front() = line.back() = '\xba';
    for (int row = 2; row <= 5; ++row) {
        console::locate(con, row, 1);
        console::print(con, line);
    }
    std::fill(line.begin() + 1, line.end() - 1, '\xcd');
    line.front() = '\xc8';
    line.back() = '\xbc';
    console::locate(con, 6, 1);
    console::print(con, line);
}

}  // namespace

void buildMainMenu(console::Console& con, MenuState& menu) {
    console::setColours(con, colour::kBlue, colour::kBlue);
    readMenuFile(con, menu);
    console::clearScreen(con);

    console::setColours(con, colour::kLightCyan, colour::kBlue);
    drawFrame(con);

    // The header comes after the frame, whose blank-filled rows 2 to 5 would otherwise wipe it
    // out.
    console::setColours(con, colour::kYellow, colour::kBlue);
    for (int i = 0; i < 4; ++i) {
        console::centreLine(con, 2 + i, kHeader[i], End::Line);
    }

    console::locate(con, 25, console::centreColumn(kLegend.size()));
    console::setColours(con, colour::kLightGreen, colour::kBlue);
    console::print(con, kLegend);
    console::centreLine(con, 8, kTitle, End::Line);

    console::setColours(con, colour::kBlue, colour::kBlue);
    // The results are dropped, so a keystroke taken by one of these polls never reaches
    // menuDispatch.
    for (int i = 0; i < 9; ++i) {
        console::pollKey(con);
    }

    // Each rebuild puts the selection back on openOn, whatever was selected before.
    menu.selected = menu.openOn;
    for (int slot = 1; slot <= slots::kSlotCount; ++slot) {
        drawMenuEntry(con, menu, slot, kNormalEntry);
    }
}

void drawMenuEntry(console::Console& con, const MenuState& menu, int slot,
                   platform::Colour colour) {
    console::setColours(con, colour.fg, colour.bg);
    // Both columns use rows 10 to 19: slot 10 lands on row 19 at column 5, slot 11 on row 10 at
    // column 45.
    if (slot <= 10) {
        console::locate(con, slot + 9, 5);
    } else {
        console::locate(con, slot - 1, 45);
    }
    console::printUsing(con, "###", slot);
    console::print(con, ") ");
    const std::string& description = menu.entries[static_cast<std::size_t>(slot)];
    // (27 - L) / 2 rounded half to even, which is the centring rule for a length of L + 53.
    const int blanks = console::centreColumn(description.size() + 53);
    // A description of 10 characters gives 17 / 2 = 8.5, so 8 blanks; one of 27 gives none.
    for (int i = 0; i < blanks; ++i) {
        console::print(con, " ");
    }
    console::print(con, description, End::Line);
}

}  // namespace menu
