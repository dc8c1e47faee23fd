#pragma once
// Turns frames into ECMA-48/xterm output: the bytes that change what the terminal shows into
// the next frame. No I/O here; the terminal writes what this returns.

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace platform::posix {

struct RenderOptions {
    bool utf8 = true;        // code page 437 as Unicode glyphs; otherwise ASCII stand-ins
    bool truecolor = false;  // exact VGA colours; otherwise the nearest of the 16 ANSI colours
    bool cursorShapes = true;  // the terminal takes DECSCUSR (the Linux console does not)
};

// Options for a terminal described by the locale in force (LC_ALL, else LC_CTYPE, else LANG),
// COLORTERM and TERM.
RenderOptions renderOptionsFor(std::string_view locale, std::string_view colorterm,
                               std::string_view term);

class VtRenderer {
public:
    explicit VtRenderer(RenderOptions options) : options_(options) {}

    // The bytes that turn the terminal from the last frame rendered into this one. The first
    // frame, and the first after invalidate(), clears the terminal and draws every row.
    std::string render(const Frame& frame);
    // Forgets what the terminal shows (after a resize, or after something else was drawn).
    void invalidate();

private:
    struct Pen {
        std::uint8_t fg = 7;
        std::uint8_t bg = 0;
        bool blink = false;
    };

    void drawAll(const Frame& frame, std::string& out);
    void drawChanges(const Frame& frame, std::string& out);
    void drawRun(const Frame& frame, int row, int first, int last, std::string& out);
    void setPen(Colour colour, std::string& out);
    void placeCursor(const Frame& frame, bool cellsWritten, std::string& out);

    RenderOptions options_;
    std::optional<Frame> shown_;  // what the terminal shows, when known
    std::optional<Pen> pen_;      // the terminal's current colours, when known
    bool cursorVisible_ = true;   // as far as we know: assume the terminal shows it
    std::optional<CursorShape> shape_;
};

// The short notice shown instead of the screen while the terminal is smaller than 80x25,
// fitted into a terminal of rows x cols.
std::string renderNotice(int rows, int cols);

// Appends a cursor position sequence (1-based).
void appendCursorPosition(std::string& out, int row, int col);

}  // namespace platform::posix
