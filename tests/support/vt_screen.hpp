#pragma once
// A small terminal for the renderer's tests: plays the renderer's output back the way a
// terminal with autowrap off takes it, so that a test can compare what it would show with the
// frame; and the frames the tests draw.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"
#include "terminal/capabilities.hpp"

namespace testing_support {

using terminal::TerminalCaps;

struct Screen {
    struct Pen {
        int fg = -1;  // -1: the terminal's own colour
        int bg = -1;
        bool bold = false, blink = false, reverse = false, underline = false;
    };
    struct Shown {
        std::string glyph = " ";
        Pen pen;
    };
    std::array<Shown, 2000> cells;
    Pen pen;
    int row = 1, col = 1;
    bool acs = false;
    std::vector<std::string> sequences;  // every control sequence seen
    std::string lastPrinted;             // the bytes of the last character, which REP repeats

    // With a terminal's capabilities: it wraps (am, xenl) until told not to, its line-drawing
    // set is selected with its own smacs and only after enacs where SO selects it, and an
    // erase keeps the pen's blinking and bold, as some terminals draw them.
    const TerminalCaps* caps = nullptr;
    bool wraps = false, pendingWrap = false, insertMode = false;
    // kitty: with autowrap off a character in the last column leaves the cursor past it
    // (column 81), where the next character still goes to the last column.
    bool pastEdge = false;
    bool g0Lines = false, g1Lines = false, shifted = false, sgrLines = false;

    Shown& at(int r, int c) { return cells[static_cast<std::size_t>((r - 1) * 80 + c - 1)]; }
    void erase(int r, int c);
    bool linesSelected() const { return (shifted ? g1Lines : g0Lines) || sgrLines; }
    void nextRow();
    // One of the terminal's own strings at out[i]: handled, and its name noted.
    bool own(std::string_view out, std::size_t& i);
    void feedRaw(std::string_view bytes);
    void sgr(const std::vector<int>& params);
    // Plays the renderer's output back.
    void feed(std::string_view out);
    void insertBlanks(int n);
    void control(const std::string& seq);
};

// Checks that the screen shows the frame as a terminal with these capabilities should.
void expectShows(Screen& screen, const platform::Frame& frame, const TerminalCaps& caps,
                 const std::string& what);

// A frame of blanks in one colour, and text put into a frame.
platform::Frame filled(platform::Colour colour);
void put(platform::Frame& frame, int row, int col, std::string_view text, platform::Colour colour);

// A run of screens as the program shows them: the menu, a highlight move, a cleared black
// screen with a report, and random changes.
std::vector<platform::Frame> session();

}  // namespace testing_support
