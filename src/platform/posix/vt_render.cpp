/*
 * Turns frames of character cells into VT escape sequences, sending only what differs from the
 * frame before. render compares the new frame with shown_, collects the cell output in runs, and
 * finally places the cursor; the pen, cursor shape and visibility last sent are remembered so that
 * repeated sequences can be left out. That memory stands for the real terminal, so the returned
 * strings must be written completely and in order, and invalidate must be called once anything
 * else has changed the screen. renderNotice is separate and builds its text without that memory.
 */
#include "platform/posix/vt_render.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/ascii.hpp"
#include "platform/cp437.hpp"

namespace platform::posix {
namespace {

// Unchanged cells between two changed ones are rewritten rather than skipped with a cursor
// position when there are at most this many: a position sequence costs about as much.
constexpr int kMergeGap = 4;

// ANSI colour number (30 + n, 40 + n) of each of the first eight PC colours.
constexpr std::array<int, 8> kAnsiOfPc{
    0,  // black
    4,  // blue
    2,  // green
    6,  // cyan
    1,  // red
    5,  // magenta
    3,  // brown: ANSI yellow, which most terminals draw dark
    7,  // light grey
};

struct Rgb {
    int r, g, b;
};

// The VGA text palette.
constexpr std::array<Rgb, 16> kVgaRgb{{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00},  // brown, not dark yellow
    {0xAA, 0xAA, 0xAA}, {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

void appendNumber(std::string& out, int value) { out += std::to_string(value); }

// Appends SGR parameters only, without the introducer or final 'm', so setPen can join several. pc
// must be 0 to 15, as it indexes the palette directly in the truecolor case.
void appendColour(std::string& out, int pc, bool background, bool truecolor) {
    if (truecolor) {
        const Rgb& rgb = kVgaRgb[static_cast<std::size_t>(pc)];
        out += background ? "48;2;" : "38;2;";
        appendNumber(out, rgb.r);
        out += ';';
        appendNumber(out, rgb.g);
        out += ';';
        appendNumber(out, rgb.b);
        return;
    }
    const int ansi = kAnsiOfPc[static_cast<std::size_t>(pc & 7)];
    if (background) {
        appendNumber(out, 40 + ansi);
    } else {
        // Bright foregrounds use the 90 range: PC colour 4 (red) gives 31, and 12 (bright red)
        // gives 91. Backgrounds have no bright range here, since setPen passes just 0 to 7.
        appendNumber(out, (pc < 8 ? 30 : 90) + ansi);
    }
}

bool containsNoCase(std::string_view text, std::string_view word) {
    auto same = [](char a, char b) { return lowerAscii(a) == lowerAscii(b); };
    return std::search(text.begin(), text.end(), word.begin(), word.end(), same) != text.end();
}

}  // namespace

RenderOptions renderOptionsFor(std::string_view locale, std::string_view colorterm,
                               std::string_view term) {
    RenderOptions options;
    options.utf8 = containsNoCase(locale, "utf-8") || containsNoCase(locale, "utf8");
    options.truecolor = colorterm == "truecolor" || colorterm == "24bit";
    // The prefix test also covers names such as "linux-16color".
    options.cursorShapes = term.substr(0, 5) != "linux";
    return options;
}

// Row and column count from 1, as the CUP sequence does: row 5, column 10 gives "\x1b[5;10H".
void appendCursorPosition(std::string& out, int row, int col) {
    out += "\x1b[";
    appendNumber(out, row);
    out += ';';
    appendNumber(out, col);
    out += 'H';
}

std::string VtRenderer::render(const Frame& frame) {
    // Cells are built apart from out, because whether the cursor has to be hidden first depends on
    // whether any cell changed.
    std::string cells;
    if (shown_) {
        drawChanges(frame, cells);
    } else {
        drawAll(frame, cells);
    }
    std::string out;
    if (!cells.empty() && cursorVisible_) {
        out += "\x1b[?25l";  // no cursor flickering across the screen while cells are drawn
        cursorVisible_ = false;
    }
    out += cells;
    // Must run before shown_ is replaced: placeCursor compares the frame with the previous one to
    // see whether the cursor moved.
    placeCursor(frame, !cells.empty(), out);
    shown_ = frame;
    return out;
}

// Forgets what the terminal shows, so the next render redraws everything. The cursor is assumed
// visible, which makes that render send the hide sequence even if it was hidden already.
void VtRenderer::invalidate() {
    shown_.reset();
    pen_.reset();
    shape_.reset();
    cursorVisible_ = true;
}

void VtRenderer::drawAll(const Frame& frame, std::string& out) {
    out += "\x1b[0m\x1b[H\x1b[2J";  // default colours for the cleared terminal beyond 80x25
    // The reset just sent leaves the terminal's default colours, which no Pen describes. With the
    // old pen kept, setPen could skip a sequence that is now needed.
    pen_.reset();
    for (int row = 1; row <= kRows; ++row) {
        drawRun(frame, row, 1, kCols, out);
    }
}

void VtRenderer::drawChanges(const Frame& frame, std::string& out) {
    for (int row = 1; row <= kRows; ++row) {
        int col = 1;
        while (col <= kCols) {
            if (frame.at(row, col) == shown_->at(row, col)) {
                ++col;
                continue;
            }
            const int first = col;
            int last = col;
            // The range allows up to kMergeGap unchanged cells between changes: with column 10
            // changed, a change at 15 joins the run (15 - 10 = 5), while one at 16 starts a new
            // run with its own cursor position. last moves only on a changed cell, so a run never
            // ends in unchanged ones.
            for (int next = col + 1; next <= kCols && next - last <= kMergeGap + 1; ++next) {
                if (frame.at(row, next) != shown_->at(row, next)) {
                    last = next;
                }
            }
            drawRun(frame, row, first, last, out);
            col = last + 1;
        }
    }
}

void VtRenderer::drawRun(const Frame& frame, int row, int first, int last, std::string& out) {
    // Each run starts with an absolute position, so it does not matter where the terminal leaves
    // its cursor after a write to the last column.
    appendCursorPosition(out, row, first);
    for (int col = first; col <= last; ++col) {
        const Cell& cell = frame.at(row, col);
        setPen(cell.colour, out);
        // Every code is drawn as its glyph, control codes included: no cell byte goes out raw.
        if (options_.utf8) {
            cp437::appendUtf8(out, cell.ch);
        } else {
            out += cp437::kToAscii[cell.ch];
        }
    }
}

void VtRenderer::setPen(Colour colour, std::string& out) {
    // Bits 0 to 3 of fg are the colour and bit 4 is blink; bg keeps three bits. With no known pen,
    // fg 31 on bg 1 gives "\x1b[0;5;97;44m" without truecolor; if only blink then ends, "\x1b[25m"
    // is enough.
    const Pen want{static_cast<std::uint8_t>(colour.fg & 15), static_cast<std::uint8_t>(colour.bg & 7),
                   (colour.fg & 16) != 0};
    std::string params;
    auto add = [&](auto&& write) {
        if (!params.empty()) {
            params += ';';
        }
        write();
    };
    if (!pen_) {
        params = "0";
    }
    // After the "0" of an unknown pen blink is already off, so it is written only when wanted;
    // otherwise any change is, with 25 to switch it off.
    if (!pen_ ? want.blink : want.blink != pen_->blink) {
        add([&] { params += want.blink ? "5" : "25"; });
    }
    if (!pen_ || want.fg != pen_->fg) {
        add([&] { appendColour(params, want.fg, false, options_.truecolor); });
    }
    if (!pen_ || want.bg != pen_->bg) {
        add([&] { appendColour(params, want.bg, true, options_.truecolor); });
    }
    if (pen_ && params.empty()) {
        return;
    }
    out += "\x1b[";
    out += params;
    out += 'm';
    pen_ = want;
}

void VtRenderer::placeCursor(const Frame& frame, bool cellsWritten, std::string& out) {
    if (frame.cursor == CursorShape::Hidden) {
        if (cursorVisible_) {
            out += "\x1b[?25l";
            cursorVisible_ = false;
        }
        return;
    }
    // Column 81 (a row just filled) shows on the last column.
    const int row = std::clamp(frame.cursorRow, 1, kRows);
    const int col = std::clamp(frame.cursorCol, 1, kCols);
    // Compares clamped positions, so going from column 80 to 81 is no move. After a hidden cursor
    // the old position says nothing, as placeCursor does not send it for such frames.
    const bool moved = !shown_ || shown_->cursor == CursorShape::Hidden ||
                       std::clamp(shown_->cursorRow, 1, kRows) != row ||
                       std::clamp(shown_->cursorCol, 1, kCols) != col;
    // Drawing cells drags the cursor along, so it is put back even if the frame's cursor stayed.
    // The position goes out before the show sequence, so the cursor does not appear at the old
    // place first.
    if (cellsWritten || moved || !cursorVisible_) {
        appendCursorPosition(out, row, col);
    }
    if (options_.cursorShapes && shape_ != frame.cursor) {
        // Blinking, as the PC's text cursor is: DECSCUSR 3 underline, 1 block.
        out += frame.cursor == CursorShape::Block ? "\x1b[1 q" : "\x1b[3 q";
        shape_ = frame.cursor;
    }
    if (!cursorVisible_) {
        out += "\x1b[?25h";
        cursorVisible_ = true;
    }
}

// Clears the screen behind VtRenderer's back: its invalidate() is needed before the next frame is
// rendered.
std::string renderNotice(int rows, int cols) {
    std::string out = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    // Besides having no size to report, a width of 0 would keep the wrapping loop below from ever
    // ending.
    if (rows <= 0 || cols <= 0) {
        return out;
    }
    const std::string text = "bootmenu needs a window of at least 80 x 25 characters; this one is " +
                             std::to_string(cols) + " x " + std::to_string(rows) + ".";
    const auto width = static_cast<std::size_t>(cols);
    std::vector<std::string> lines(1);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(' ', pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string_view word = std::string_view(text).substr(pos, end - pos);
        pos = end + 1;
        while (!word.empty()) {
            // Fetched anew on each pass, because emplace_back may move the strings and leave an
            // older reference dangling.
            std::string& line = lines.back();
            const std::size_t needed = word.size() + (line.empty() ? 0 : 1);
            if (line.size() + needed <= width) {
                line += line.empty() ? "" : " ";
                line += word;
                word = {};
            } else if (line.empty()) {
                line = word.substr(0, width);  // a word wider than the window is cut
                word.remove_prefix(width);
                lines.emplace_back();
            } else {
                // The word is not consumed here; the next pass tries it on the fresh line. At 10
                // columns "characters;" (11) first gets a new line, then is cut into "characters"
                // and ";", and "this" follows as "; this".
                lines.emplace_back();
            }
        }
    }
    if (lines.back().empty()) {
        lines.pop_back();
    }
    // Lines beyond the window's height are dropped.
    const int shown = std::min(rows, static_cast<int>(lines.size()));
    for (int i = 0; i < shown; ++i) {
        appendCursorPosition(out, i + 1, 1);
        out += lines[static_cast<std::size_t>(i)];
    }
    return out;
}

}  // namespace platform::posix
