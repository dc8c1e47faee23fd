#pragma once
// Turns frames into terminal output: the fewest bytes that change what the terminal shows
// into the next frame, with only the sequences the terminal's capabilities name. No I/O here;
// the terminal writes what this returns.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.hpp"
#include "terminal/capabilities.hpp"
#include "terminal/expand.hpp"
#include "terminal/move_cost.hpp"

namespace terminal {

// The locale that takes UTF-8 (LC_ALL, else LC_CTYPE, else LANG) and COLORTERM's exact colours.
bool localeIsUtf8(std::string_view locale);
bool colortermIsTruecolor(std::string_view colorterm);

// The VT100 line-drawing letter (acsc) that shows a code page 437 line character; 0 for none.
char acsLetter(std::uint8_t code);
// A single or double line or corner of a frame (not a shade, block or sign of the set).
bool isFrameLine(std::uint8_t code);

class VtRenderer {
  public:
    explicit VtRenderer(TerminalCaps caps);

    // The bytes that turn the terminal from the last frame rendered into this one. The first
    // frame, and the first after invalidate(), clears the terminal and draws it all; a frame
    // drawn below the shell's output (nothing has cleared the screen yet) is printed as lines
    // from where the shell's cursor was, with nothing above it touched.
    std::string render(const platform::Frame& frame);
    // Forgets what the terminal shows (after a resize, or after something else was drawn).
    void invalidate();
    // The terminal's size: erases that reach the edge are used only when it is 80x25.
    void setSize(int rows, int cols);
    // Bytes that take the terminal for the screens: autowrap off and keypad transmit on.
    std::string enter() const;
    // Bytes that put the cursor where the shell's prompt continues after the last frame, and
    // the terminal's modes back as they were (keypad transmit off).
    std::string leave(const platform::Frame& frame);
    // Whether colours reach the terminal.
    bool colour() const { return caps_.colours > 0; }

    // How a cell looks on this terminal: two cells that look the same are no change. Four
    // bytes: a frame's looks and what the terminal shows are touched whole for every frame.
    struct Look {
        std::uint8_t ch = ' ';
        std::uint8_t fg = 7;  // 0xFF: any (a blank, or no colours)
        std::uint8_t bg = 0;
        bool bold : 1 = false;
        bool blink : 1 = false;
        bool reverse : 1 = false;
        bool underline : 1 = false;  // the drawn cursor of overwrite mode (see paintsCursor)
        bool blank : 1 = true;
        friend bool operator==(const Look&, const Look&) = default;
    };
    struct Pen {  // by default the terminal's own colours (0xFF), as after SGR 0
        std::uint8_t fg = 0xFF;
        std::uint8_t bg = 0xFF;
        bool bold = false;
        bool blink = false;
        bool reverse = false;
        bool underline = false;
        friend bool operator==(const Pen&, const Pen&) = default;
    };
    // What the terminal shows and where its cursor and pen are, as far as known.
    struct State {
        std::array<std::optional<Look>, platform::kRows * platform::kCols> shown{};
        std::optional<Pen> pen;
        int row = 0;  // 0: not known
        int col = 0;
        bool acs = false;
        bool acsEnabled = false;  // enacs sent since the terminal was taken or last invalidated
    };

  private:
    using Looks = std::array<Look, platform::kRows * platform::kCols>;

    static bool sameLook(const Look& a, const Look& b);
    static bool onlyReverseBlanks(const Looks& looks);
    static std::uint8_t usualForeground(const Looks& looks);
    Look lookOf(const platform::Cell& cell) const;
    Looks looksOf(const platform::Frame& frame) const;
    // Appends to out.
    void drawChanges(State& state, const Looks& want, std::string& out) const;
    std::string drawCleared(State& state, const Looks& want) const;
    // One row: its runs of changes, each drawn from where the cursor gets to it cheapest,
    // with runs of blanks erased or repeated where that is shorter, and an erase to the edge.
    struct Line;
    void drawRow(State& state, const Looks& want, int row, std::string& out) const;
    static bool likeBlanks(const Look& a, const Look& b);
    bool erasable(const Look& look) const;
    int tailToErase(const Line& line) const;  // its first column, or 0
    void eraseTail(Line& line, int first) const;
    int runStart(const Line& line, int col) const;
    void drawRun(Line& line, int& col) const;
    bool eraseRun(Line& line, int& col) const;
    bool repeatRun(Line& line, int& col) const;
    void drawCell(Line& line, int col) const;
    // Runs of reverse blanks and reverse text on a terminal without colours: see the body.
    void coverReverseBlanks(State& state, const Looks& want, int row, int end,
                            std::string& out) const;
    // Bytes that rewriting the cells from..to-1 of a row as they should be would take.
    std::size_t rewriteCost(const State& state, const Looks& want, int row, int from, int to) const;
    void writeCell(State& state, int row, int col, const Look& look, std::string& out) const;
    // The pen, the line-drawing switch and the glyph of one cell, at the cursor.
    void writeGlyph(State& state, const Look& look, std::string& out) const;
    // The pen and the line-drawing switch for a glyph (drawsLine: from the set).
    void prepareGlyph(State& state, const Look& look, bool drawsLine, std::string& out) const;
    // The bottom-right cell on a terminal that wraps: written where that cannot scroll.
    void writeLastCell(State& state, const Look& look, std::string& out) const;
    // Whether the cursor is drawn into the cells (underline for overwrite, reverse for
    // insert), on a terminal that cannot give its own cursor the two shapes.
    bool paintsCursor() const;
    void paintCursor(const platform::Frame& frame, Looks& looks) const;
    void setPen(std::optional<Pen>& pen, const Look& look, std::string& out) const;
    // The pen setPen would set for look, and whether that pen is set already (so that setPen
    // writes nothing): asked for every cell drawn or weighed.
    static Pen penFor(const std::optional<Pen>& pen, const Look& look) {
        Pen want{look.fg, look.bg, look.bold, look.blink, look.reverse, look.underline};
        if (look.blank && look.fg == 0xFF) {
            want.fg = pen ? pen->fg : Pen{}.fg;  // any foreground: the one set stays
        }
        return want;
    }
    static bool penHolds(const std::optional<Pen>& pen, const Look& look) {
        return pen && *pen == penFor(pen, look);
    }
    // The SGR parameters from pen (or from SGR 0 where reset) to want.
    std::string penParams(const std::optional<Pen>& pen, const Pen& want, bool reset) const;
    void moveTo(State& state, int row, int col, std::string& out) const;
    // Bytes the shortest move from the cursor's place to (row, col) takes.
    std::size_t moveCost(const State& state, int row, int col) const;
    void placeCursor(const platform::Frame& frame, std::string& out);
    std::string renderBelowShell(const platform::Frame& frame);
    bool eraseToEdge() const { return cols_ == platform::kCols; }
    bool clearInColour() const {
        return rows_ == platform::kRows && cols_ == platform::kCols && caps_.bce;
    }

    TerminalCaps caps_;
    MoveCosts moves_;
    CapString ech_;                   // laid out once: a run's erase is weighed against writing it
    CapString rep_;                   // and a run no erase makes against repeating one blank
    std::array<char, 128> acsMap_{};  // line-drawing character for each VT100 acsc letter
    // The look of a character that is not blank in each colour (its foreground's five bits and
    // background's three), made once: lookOf for every cell of every frame.
    std::array<Look, 256> looksByColour_{};
    std::uint8_t usualFg_ = 0xFF;  // the foreground most text of the frame has (0xFF: none)
    State state_;
    bool known_ = false;  // the terminal shows a frame drawn here
    int rows_ = 0;
    int cols_ = 0;
    bool cursorVisible_ = true;  // as far as we know: assume the terminal shows it
    std::optional<platform::CursorShape> shape_;
    std::optional<platform::Frame> lastShown_;
    // Frames printed below the shell's output: rows printed and the row the cursor is on.
    int belowRows_ = 0;
    int belowCursor_ = 0;
};

// The short notice shown instead of the screen while the terminal is smaller than 80x25,
// fitted into a terminal of rows x cols; it says how to leave (leavesAtTheNotice).
std::string renderNotice(const TerminalCaps& caps, int rows, int cols);
// The keys that end the program while the notice is shown: F1, Esc and Ctrl+C. Every other
// key would act on a screen nobody sees.
bool leavesAtTheNotice(platform::Key key);

}  // namespace terminal
