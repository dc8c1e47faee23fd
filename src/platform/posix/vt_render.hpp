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
#include "platform/posix/vt_move_cost.hpp"

namespace platform::posix {

// What the terminal can do, as its terminfo entry says (platform/posix/terminfo.hpp reads it).
// Strings are terminfo strings without padding; those with parameters are expanded with
// tparm. An empty string: the terminal lacks it. The defaults describe a full-featured
// terminal (xterm-256color).
struct TerminalCaps {
    bool utf8 = true;        // code page 437 as Unicode glyphs; otherwise ASCII and line drawing
    bool truecolor = false;  // exact VGA colours (COLORTERM truecolor / 24bit)
    int colours = 256;       // 0: none; 8: bright colours shown as bold; 16 or more: all 16
    // Attributes, set with ECMA-48 SGR (every terminal with these capabilities takes SGR).
    bool sgr = true;  // SGR 0 resets the attributes (sgr0)
    bool bold = true;
    bool blink = true;
    bool reverse = true;
    bool attributesOff = true;  // SGR 22/25/27 switch one attribute off (else SGR 0 and again)
    bool bce = true;            // an erase takes the current background colour

    std::string cup = "\x1b[%i%p1%d;%p2%dH";
    std::string home = "\x1b[H";
    std::string clear = "\x1b[H\x1b[2J";
    std::string el = "\x1b[K";
    std::string ech = "\x1b[%p1%dX";
    std::string cr = "\r";
    std::string hpa = "\x1b[%i%p1%dG";
    std::string vpa = "\x1b[%i%p1%dd";
    std::string cuf1 = "\x1b[C";
    std::string cub1 = "\b";
    std::string cuu1 = "\x1b[A";
    std::string cud1 = "\n";
    std::string cuf = "\x1b[%p1%dC";
    std::string cub = "\x1b[%p1%dD";
    std::string cuu = "\x1b[%p1%dA";
    std::string cud = "\x1b[%p1%dB";

    std::string civis = "\x1b[?25l";     // cursor hidden
    std::string cnorm = "\x1b[?25h";     // cursor shown, normal (underline on the Linux console)
    std::string cvvis;                   // cursor shown, very visible (block on the Linux console)
    std::string shape = "\x1b[%p1%d q";  // DECSCUSR (terminfo Ss); empty: cnorm/cvvis give shapes

    std::string rmam = "\x1b[?7l";  // autowrap off
    std::string smam = "\x1b[?7h";  // autowrap on
    bool autowrap = true;           // am: a character in the last column moves the cursor on

    // Line drawing for a terminal without UTF-8: acsc pairs, and the switches in and out.
    std::string acsc;
    std::string smacs;
    std::string rmacs;
};

// The locale that takes UTF-8 (LC_ALL, else LC_CTYPE, else LANG) and COLORTERM's exact colours.
bool localeIsUtf8(std::string_view locale);
bool colortermIsTruecolor(std::string_view colorterm);

// Expands a terminfo string with up to two parameters.
std::string expand(const std::string& cap, int p1 = 0, int p2 = 0);

class VtRenderer {
  public:
    explicit VtRenderer(TerminalCaps caps);

    // The bytes that turn the terminal from the last frame rendered into this one. The first
    // frame, and the first after invalidate(), clears the terminal and draws it all; a frame
    // drawn below the shell's output (nothing has cleared the screen yet) is printed as lines
    // from where the shell's cursor was, with nothing above it touched.
    std::string render(const Frame& frame);
    // Forgets what the terminal shows (after a resize, or after something else was drawn).
    void invalidate();
    // The terminal's size: erases that reach the edge are used only when it is 80x25.
    void setSize(int rows, int cols);
    // Bytes that put the cursor where the shell's prompt continues after the last frame.
    std::string leave(const Frame& frame);
    // Whether colours reach the terminal.
    bool colour() const { return caps_.colours > 0; }

    // How a cell looks on this terminal: two cells that look the same are no change.
    struct Look {
        std::uint8_t ch = ' ';
        std::uint8_t fg = 7;  // 0xFF: any (a blank, or no colours)
        std::uint8_t bg = 0;
        bool bold = false;
        bool blink = false;
        bool reverse = false;
        bool blank = true;
        friend bool operator==(const Look&, const Look&) = default;
    };
    struct Pen {
        std::uint8_t fg = 7;
        std::uint8_t bg = 0;
        bool bold = false;
        bool blink = false;
        bool reverse = false;
        friend bool operator==(const Pen&, const Pen&) = default;
    };
    // What the terminal shows and where its cursor and pen are, as far as known.
    struct State {
        std::array<std::optional<Look>, kRows * kCols> shown{};
        std::optional<Pen> pen;
        int row = 0;  // 0: not known
        int col = 0;
        bool acs = false;
    };

  private:
    using Looks = std::array<Look, kRows * kCols>;

    static bool sameLook(const Look& a, const Look& b);
    static bool onlyReverseBlanks(const Looks& looks);
    Look lookOf(const Cell& cell) const;
    Looks looksOf(const Frame& frame) const;
    std::string drawChanges(State& state, const Looks& want) const;
    std::string drawCleared(State& state, const Looks& want) const;
    void drawRow(State& state, const Looks& want, int row, std::string& out) const;
    // Bytes that rewriting the cells from..to-1 of a row as they should be would take.
    std::size_t rewriteCost(const State& state, const Looks& want, int row, int from, int to) const;
    void writeCell(State& state, int row, int col, const Look& look, std::string& out) const;
    void setPen(std::optional<Pen>& pen, const Look& look, std::string& out) const;
    void moveTo(State& state, int row, int col, std::string& out) const;
    // Bytes the shortest move from the cursor's place to (row, col) takes.
    std::size_t moveCost(const State& state, int row, int col) const;
    void placeCursor(const Frame& frame, std::string& out);
    std::string renderBelowShell(const Frame& frame);
    bool eraseToEdge() const { return cols_ == kCols; }
    bool clearInColour() const { return rows_ == kRows && cols_ == kCols && caps_.bce; }

    TerminalCaps caps_;
    MoveCosts moves_;
    CapString ech_;                   // laid out once: a run's erase is weighed against writing it
    std::array<char, 128> acsMap_{};  // line-drawing character for each VT100 acsc letter
    State state_;
    bool known_ = false;  // the terminal shows a frame drawn here
    int rows_ = 0;
    int cols_ = 0;
    bool cursorVisible_ = true;  // as far as we know: assume the terminal shows it
    std::optional<CursorShape> shape_;
    std::optional<Frame> lastShown_;
    // Frames printed below the shell's output: rows printed and the row the cursor is on.
    int belowRows_ = 0;
    int belowCursor_ = 0;
};

// The short notice shown instead of the screen while the terminal is smaller than 80x25,
// fitted into a terminal of rows x cols.
std::string renderNotice(const TerminalCaps& caps, int rows, int cols);

}  // namespace platform::posix
