#include "terminal/renderer.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "text/ascii.hpp"
#include "text/cp437.hpp"

namespace terminal {

using platform::Cell;
using platform::Colour;
using platform::CursorShape;
using platform::Frame;
using platform::kCols;
using platform::kRows;
using platform::lowerAscii;
namespace cp437 = platform::cp437;

namespace {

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
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},  // brown, not dark yellow
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// How many blanks on each side of a drawn run are drawn along when only their foreground
// differs from what the terminal has (see VtRenderer::Line::stale).
constexpr int kStaleReach = 2;

// Output longer than this hides the cursor while it is drawn; a typed character does not.
constexpr std::size_t kHideCursorAbove = 32;

// Room for a whole screen's bytes: the menu takes 1,400 to 1,800 on most terminals.
constexpr std::size_t kFullScreenBytes = 2048;

// The terminal's own colour, after SGR 0; also "any" for a blank cell's foreground.
constexpr std::uint8_t kDefault = 0xFF;

// Line-drawing characters of code page 437 and the VT100 line-drawing letter that shows each;
// double lines are drawn single.
struct AcsGlyph {
    std::uint8_t code;
    char letter;
};
constexpr std::array kAcsGlyphs{
    AcsGlyph{0xB3, 'x'}, AcsGlyph{0xBA, 'x'}, AcsGlyph{0xC4, 'q'}, AcsGlyph{0xCD, 'q'},
    AcsGlyph{0xDA, 'l'}, AcsGlyph{0xC9, 'l'}, AcsGlyph{0xD5, 'l'}, AcsGlyph{0xD6, 'l'},
    AcsGlyph{0xBF, 'k'}, AcsGlyph{0xBB, 'k'}, AcsGlyph{0xB8, 'k'}, AcsGlyph{0xB7, 'k'},
    AcsGlyph{0xC0, 'm'}, AcsGlyph{0xC8, 'm'}, AcsGlyph{0xD4, 'm'}, AcsGlyph{0xD3, 'm'},
    AcsGlyph{0xD9, 'j'}, AcsGlyph{0xBC, 'j'}, AcsGlyph{0xBE, 'j'}, AcsGlyph{0xBD, 'j'},
    AcsGlyph{0xC3, 't'}, AcsGlyph{0xCC, 't'}, AcsGlyph{0xC6, 't'}, AcsGlyph{0xC7, 't'},
    AcsGlyph{0xB4, 'u'}, AcsGlyph{0xB9, 'u'}, AcsGlyph{0xB5, 'u'}, AcsGlyph{0xB6, 'u'},
    AcsGlyph{0xC2, 'w'}, AcsGlyph{0xCB, 'w'}, AcsGlyph{0xD1, 'w'}, AcsGlyph{0xD2, 'w'},
    AcsGlyph{0xC1, 'v'}, AcsGlyph{0xCA, 'v'}, AcsGlyph{0xCF, 'v'}, AcsGlyph{0xD0, 'v'},
    AcsGlyph{0xC5, 'n'}, AcsGlyph{0xCE, 'n'}, AcsGlyph{0xD7, 'n'}, AcsGlyph{0xD8, 'n'},
    AcsGlyph{0xB0, 'a'}, AcsGlyph{0xB1, 'a'}, AcsGlyph{0xB2, 'a'}, AcsGlyph{0xDB, '0'},
    AcsGlyph{0x04, '`'}, AcsGlyph{0xF8, 'f'}, AcsGlyph{0xF1, 'g'}, AcsGlyph{0xF3, 'y'},
    AcsGlyph{0xF2, 'z'}, AcsGlyph{0xE3, '{'}, AcsGlyph{0x9C, '}'}, AcsGlyph{0xFA, '~'},
};

// The line-drawing letter of each code (0 for none), and whether it is a frame's line: looked
// up for every cell drawn.
constexpr std::array<char, 256> kAcsLetterOf = [] {
    std::array<char, 256> letters{};
    for (const auto& glyph : kAcsGlyphs) {
        if (letters[glyph.code] == '\0') {
            letters[glyph.code] = glyph.letter;
        }
    }
    return letters;
}();
constexpr std::array<bool, 256> kFrameLine = [] {
    std::array<bool, 256> lines{};
    for (std::size_t code = 0; code < lines.size(); ++code) {
        lines[code] =
            std::string_view("xqlkmjtuwvn").find(kAcsLetterOf[code]) != std::string_view::npos;
    }
    return lines;
}();

bool containsNoCase(std::string_view text, std::string_view word) {
    auto same = [](char a, char b) { return lowerAscii(a) == lowerAscii(b); };
    return std::search(text.begin(), text.end(), word.begin(), word.end(), same) != text.end();
}

std::size_t index(int row, int col) {
    return static_cast<std::size_t>((row - 1) * kCols + col - 1);
}

void appendColour(std::string& out, int pc, bool background, const TerminalCaps& caps) {
    if (caps.truecolor) {
        const Rgb& rgb = kVgaRgb[static_cast<std::size_t>(pc)];
        out += background ? "48;2;" : "38;2;";
        out += std::to_string(rgb.r) + ';' + std::to_string(rgb.g) + ';' + std::to_string(rgb.b);
        return;
    }
    const int ansi = kAnsiOfPc[static_cast<std::size_t>(pc & 7)];
    out += std::to_string((background ? 40 : pc < 8 ? 30 : 90) + ansi);
}

// Bytes a glyph takes on the terminal, for weighing a rewrite against a cursor move.
std::size_t glyphBytes(std::uint8_t code, bool utf8) {
    const char32_t ch = cp437::kToUnicode[code];
    return !utf8 || ch < 0x80 ? 1 : ch < 0x800 ? 2 : 3;
}

}  // namespace

bool isFrameLine(std::uint8_t code) {
    return kFrameLine[code];
}

char acsLetter(std::uint8_t code) {
    return kAcsLetterOf[code];
}

bool localeIsUtf8(std::string_view locale) {
    return containsNoCase(locale, "utf-8") || containsNoCase(locale, "utf8");
}

bool colortermIsTruecolor(std::string_view colorterm) {
    return colorterm == "truecolor" || colorterm == "24bit";
}

VtRenderer::VtRenderer(TerminalCaps caps)
    : caps_(std::move(caps)),
      moves_(MoveCaps{caps_.cup, caps_.home, caps_.cr, caps_.hpa, caps_.vpa, caps_.cuf1, caps_.cub1,
                      caps_.cuu1, caps_.cud1, caps_.cuf, caps_.cub, caps_.cuu, caps_.cud}),
      ech_(caps_.ech),
      rep_(caps_.rep) {
    for (std::size_t i = 0; i + 1 < caps_.acsc.size(); i += 2) {
        const auto letter = static_cast<unsigned char>(caps_.acsc[i]);
        if (letter < acsMap_.size()) {
            acsMap_[letter] = caps_.acsc[i + 1];
        }
    }
    for (std::size_t i = 0; i < looksByColour_.size(); ++i) {
        looksByColour_[i] = lookOf(
            Cell{'x', Colour{static_cast<std::uint8_t>(i >> 3), static_cast<std::uint8_t>(i & 7)}});
    }
}

void VtRenderer::setSize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
}

VtRenderer::Look VtRenderer::lookOf(const Cell& cell) const {
    Look look;
    look.ch = cell.ch;
    look.blank = cell.ch == ' ' || cell.ch == 0 || cell.ch == 0xFF;
    const int fg = cell.colour.fg & 15;
    const bool blinking = (cell.colour.fg & 16) != 0;
    look.bg = static_cast<std::uint8_t>(cell.colour.bg & 7);
    look.blink = caps_.blink && blinking;
    if (caps_.colours >= 16) {
        look.fg = static_cast<std::uint8_t>(fg);
    } else if (caps_.colours >= 8) {
        look.fg = static_cast<std::uint8_t>(fg & 7);
        look.bold = caps_.bold && fg >= 8;
    } else {
        // As a monochrome adapter shows them: intensity as bold, blinking as blink, and a
        // light background in reverse. The blinking highlight is in reverse too, so that it
        // stands out where blinking is not drawn.
        look.fg = kDefault;
        look.bg = kDefault;
        look.bold = caps_.bold && fg >= 8;
        look.reverse = caps_.reverse && ((cell.colour.bg & 7) == 7 || blinking);
    }
    if (look.blank) {
        // No attribute a terminal may show on a blank: some draw blinking or bold as a
        // brighter background.
        look.ch = ' ';
        look.bold = false;
        look.blink = false;
    }
    return look;
}

VtRenderer::Looks VtRenderer::looksOf(const Frame& frame) const {
    // As lookOf has it, from the colour's look: a blank has no glyph, bold or blinking.
    Looks looks;
    for (std::size_t i = 0; i < looks.size(); ++i) {
        const Cell& cell = frame.cells[i];
        Look& look = looks[i];
        look = looksByColour_[static_cast<std::size_t>((cell.colour.fg & 31) << 3 |
                                                       (cell.colour.bg & 7))];
        if (cell.ch == ' ' || cell.ch == 0 || cell.ch == 0xFF) {
            look.ch = ' ';
            look.blank = true;
            look.bold = false;
            look.blink = false;
        } else {
            look.ch = cell.ch;
        }
    }
    paintCursor(frame, looks);
    return looks;
}

bool VtRenderer::paintsCursor() const {
    if (!caps_.shape.empty()) {
        return false;
    }
    // The Linux console's very visible cursor (CSI ? 8 c) and the SCO console's (CSI = 0;12 C)
    // are blocks; elsewhere cvvis only makes the cursor blink, or nothing.
    const std::string& v = caps_.cvvis;
    const bool shapes = (v.find("\x1b[?") != std::string::npos && v.ends_with('c')) ||
                        v.find("\x1b[=") != std::string::npos;
    return !shapes;
}

void VtRenderer::paintCursor(const Frame& frame, Looks& looks) const {
    if (frame.cursor == CursorShape::Hidden || frame.belowShell || !paintsCursor()) {
        return;
    }
    const int row = std::clamp(frame.cursorRow, 1, kRows);
    const int col = std::clamp(frame.cursorCol, 1, kCols);
    Look& look = looks[index(row, col)];
    if (frame.cursor == CursorShape::Underline) {
        if (!caps_.smul.empty() && caps_.sgr) {
            look.underline = true;
            look.fg =
                look.fg == kDefault ? lookOf(Cell{'x', frame.at(row, col).colour}).fg : look.fg;
        }
        return;
    }
    // The block: the cell in its colours swapped, never in the field's own colour.
    if (caps_.colours == 0) {
        look.reverse = caps_.reverse && !look.reverse;
        return;
    }
    const Colour colour = frame.at(row, col).colour;
    const auto fg = static_cast<std::uint8_t>(colour.fg & 7);
    const auto bg = static_cast<std::uint8_t>(colour.bg & 7);
    look.bg = fg != bg ? fg : (bg == 7 ? 0 : 7);
    look.fg = bg;
    look.bold = false;
    look.blink = false;
}

std::string VtRenderer::render(const Frame& frame) {
    if (frame.belowShell) {
        return renderBelowShell(frame);
    }
    belowRows_ = 0;
    Looks want = looksOf(frame);
    usualFg_ = usualForeground(want);
    const bool emptied = onlyReverseBlanks(want);
    if (emptied) {
        // No erase makes a reverse blank: a screen with nothing on it but them (a light
        // screen on a terminal without colours) is shown cleared instead, so that it is not
        // written out blank by blank.
        Look plain;
        plain.fg = plain.bg = kDefault;
        want.fill(plain);
    }
    std::string cells;
    bool full = !known_;
    if (!known_) {
        cells = drawCleared(state_, want);
    } else {
        State changed = state_;
        drawChanges(changed, want, cells);
        // Many changes, or a screen emptied: clearing first and drawing what is not blank may
        // cost less.
        if (cells.size() > 200 || (emptied && !cells.empty())) {
            State cleared = state_;
            std::string fresh = drawCleared(cleared, want);
            if (fresh.size() < cells.size()) {
                cells = std::move(fresh);
                changed = cleared;
                full = true;
            }
        }
        state_ = changed;
    }
    known_ = true;
    std::string out = std::move(cells);  // the cells' bytes, with what goes before and after
    if (out.size() > kHideCursorAbove && cursorVisible_ && !caps_.civis.empty()) {
        out.insert(0, caps_.civis);  // no cursor flickering across the screen while drawn
        cursorVisible_ = false;
    }
    placeCursor(frame, out);
    lastShown_ = frame;
    if (full && !caps_.sync.empty()) {
        // The whole screen drawn at once on a terminal that holds its output until the end.
        out.insert(0, expand(caps_.sync, 1));
        out += expand(caps_.sync, 2);
    }
    return out;
}

std::uint8_t VtRenderer::usualForeground(const Looks& looks) {
    std::array<int, 16> counts{};
    for (const Look& look : looks) {
        if (!look.blank && look.fg < counts.size()) {
            ++counts[look.fg];
        }
    }
    const auto most = std::max_element(counts.begin(), counts.end());
    return *most == 0 ? kDefault : static_cast<std::uint8_t>(most - counts.begin());
}

bool VtRenderer::onlyReverseBlanks(const Looks& looks) {
    return std::all_of(looks.begin(), looks.end(),
                       [](const Look& look) { return look.blank && look.reverse; });
}

void VtRenderer::invalidate() {
    state_ = State{};  // another program may have changed the sets: enacs goes out again
    known_ = false;
    shape_.reset();
    cursorVisible_ = true;
    belowRows_ = 0;
    lastShown_.reset();
}

std::string VtRenderer::drawCleared(State& state, const Looks& want) const {
    // The clear takes the background most blanks have where it fills exactly the 80x25
    // cells; otherwise the terminal's own colours, so that nothing beyond them is coloured.
    Look blank;
    blank.fg = kDefault;
    blank.bg = kDefault;
    if (clearInColour() && caps_.colours > 0) {
        std::array<int, 8> counts{};
        for (const Look& look : want) {
            if (look.blank && !look.reverse && look.bg < 8) {
                ++counts[look.bg];
            }
        }
        blank.bg = static_cast<std::uint8_t>(std::max_element(counts.begin(), counts.end()) -
                                             counts.begin());
    }
    std::string out;
    out.reserve(kFullScreenBytes);  // grown once, not doubled a dozen times
    if (caps_.sgr) {
        if (blank.bg == kDefault) {
            out += "\x1b[0m";
            state.pen = Pen{};
        } else {
            setPen(state.pen, blank, out);
        }
    }
    if (state.acs) {
        out += caps_.rmacs;
        state.acs = false;
    }
    if (caps_.clear.empty()) {
        state.shown.fill(std::nullopt);  // no clear: every cell is drawn
        state.row = state.col = 0;
        drawChanges(state, want, out);
        return out;
    }
    out += caps_.clear;
    state.shown.fill(blank);
    if (blank.bg != kDefault) {
        // Written, not erased, where the clear paints a colour: see tailToErase. A cell the clear
        // leaves in the terminal's own colours is the same however it is recorded.
        for (int row = 1; row <= kRows; ++row) {
            state.shown[index(row, kCols)].reset();
        }
    }
    state.row = 1;
    state.col = 1;
    drawChanges(state, want, out);
    return out;
}

void VtRenderer::drawChanges(State& state, const Looks& want, std::string& out) const {
    for (int row = 1; row <= kRows; ++row) {
        drawRow(state, want, row, out);
    }
}

bool VtRenderer::sameLook(const Look& a, const Look& b) {
    if (a.blank && b.blank) {
        return a.bg == b.bg && a.reverse == b.reverse && a.underline == b.underline;
    }
    return a == b;
}

// One row being drawn: the cells it should show, and what the terminal has.
struct VtRenderer::Line {
    State& state;
    const Looks& want;
    int row;
    std::string& out;
    int end = kCols;  // the last column drawn cell by cell; an erase makes the rest

    const Look& at(int col) const { return want[index(row, col)]; }
    bool changed(int col) const {
        const auto& shown = state.shown[index(row, col)];
        return !shown || !sameLook(*shown, at(col));
    }
    // A blank that looks the same but was written in another foreground: drawn along with
    // its neighbours, so that a recording of the terminal, which keeps a foreground for
    // every cell, agrees with the screen. Never drawn for itself.
    bool stale(int col) const {
        const auto& shown = state.shown[index(row, col)];
        const Look& look = at(col);
        return look.blank && look.fg != look.bg && shown && *shown != look;
    }
    // Text with no blinking or bold: blanks beside it are drawn along in the same pen. Beside
    // blinking or bold text a blank would need a pen of its own, and is left as it is.
    bool quiet(int col) const { return !at(col).blink && !at(col).bold; }
    // The last column of the run of blanks like the one at col, up to end (and short of the
    // last column, which is written).
    int blanksEnd(int col) const {
        int last = col;
        while (last < std::min(end, kCols - 1) && likeBlanks(at(last + 1), at(col))) {
            ++last;
        }
        return last;
    }
};

bool VtRenderer::likeBlanks(const Look& a, const Look& b) {
    return a.blank && b.blank && sameLook(a, b);
}

// A blank that an erase makes: the current background, or the terminal's own colours.
bool VtRenderer::erasable(const Look& look) const {
    return look.blank && !look.reverse && !look.underline && caps_.sgr &&
           (caps_.bce || look.bg == kDefault);
}

void VtRenderer::drawRow(State& state, const Looks& want, int row, std::string& out) const {
    Line line{state, want, row, out};
    const int tailFirst = tailToErase(line);
    if (tailFirst > 0) {
        line.end = tailFirst - 1;
    }
    if (caps_.colours == 0 && caps_.sgr) {
        coverReverseBlanks(state, want, row, line.end, out);
    }
    int col = 1;
    while (col <= line.end) {
        if (line.changed(col)) {
            drawRun(line, col);
        } else {
            ++col;
        }
    }
    if (tailFirst > 0) {
        eraseTail(line, tailFirst);
    }
}

// The end of the row: one erase when it is a run of like blanks that changed. The last cell
// is written, not erased: a recording of a pane leaves out erased cells at the end of a row.
int VtRenderer::tailToErase(const Line& line) const {
    const Look& last = line.at(kCols);
    if (caps_.el.empty() || !eraseToEdge() || !erasable(last)) {
        return 0;
    }
    int tail = kCols;
    while (tail > 1 && likeBlanks(line.at(tail - 1), last)) {
        --tail;
    }
    int first = tail;
    while (first < kCols && !line.changed(first)) {
        ++first;
    }
    return first < kCols && kCols - first > 8 ? first : 0;
}

void VtRenderer::eraseTail(Line& line, int first) const {
    State& state = line.state;
    moveTo(state, line.row, first, line.out);
    Look plain = line.at(kCols);
    plain.fg = kDefault;
    setPen(state.pen, plain, line.out);
    line.out += caps_.el;
    for (int c = first; c <= kCols; ++c) {
        state.shown[index(line.row, c)] = plain;
    }
    moveTo(state, line.row, kCols, line.out);
    drawCell(line, kCols);
}

// Where drawing the run of changes at col begins: with the stale blanks just before it, or
// at the cursor just left of it where rewriting the cells between beats a move.
int VtRenderer::runStart(const Line& line, int col) const {
    int start = col;
    while (start > 1 && start > col - kStaleReach && line.stale(start - 1) && line.quiet(col)) {
        --start;
    }
    const State& state = line.state;
    if (state.row == line.row && state.col >= 1 && state.col < start &&
        rewriteCost(state, line.want, line.row, state.col, start) <
            moveCost(state, line.row, start)) {
        start = state.col;
    }
    return start;
}

// Draws the run of changes that begins at col, on over the unchanged gaps that cost less to
// rewrite than to move over; leaves col after it.
void VtRenderer::drawRun(Line& line, int& col) const {
    const int start = runStart(line, col);
    moveTo(line.state, line.row, start, line.out);
    for (int c = start; c < col; ++c) {
        drawCell(line, c);
    }
    while (col <= line.end) {
        // Only a blank starts a run to erase or repeat.
        const bool blank = line.at(col).blank;
        if (blank && eraseRun(line, col)) {
            return;  // the cursor stays at the start of the run: placed afresh
        }
        if (!blank || !repeatRun(line, col)) {
            drawCell(line, col);
            ++col;
        }
        int next = col;
        while (next <= line.end && !line.changed(next)) {
            ++next;
        }
        if (next == col) {
            continue;
        }
        if (next > line.end || line.state.row == 0 ||
            rewriteCost(line.state, line.want, line.row, col, next) >
                moveCost(line.state, line.row, next)) {
            // Blanks written in another foreground just after the run go with it.
            for (int c = col;
                 c < std::min(next, col + kStaleReach) && line.stale(c) && line.quiet(col - 1);
                 ++c) {
                drawCell(line, c);
            }
            col = next;
            return;
        }
    }
}

// A run of like blanks at col: erased in place when that is shorter than writing it. Leaves
// col after the run.
bool VtRenderer::eraseRun(Line& line, int& col) const {
    const Look& look = line.at(col);
    if (caps_.ech.empty() || !erasable(look)) {
        return false;
    }
    const int runEnd = line.blanksEnd(col);
    const int length = runEnd - col + 1;
    if (length <= static_cast<int>(ech_.length(length)) + 5) {
        return false;
    }
    Look plain = look;
    plain.fg = kDefault;
    setPen(line.state.pen, plain, line.out);
    line.out += ech_.expand(length);
    for (int c = col; c <= runEnd; ++c) {
        line.state.shown[index(line.row, c)] = plain;
    }
    col = runEnd + 1;
    return true;
}

// A run of like blanks no erase makes (a colour without bce, reverse): one blank repeated,
// where the terminal can and that is shorter. Leaves col after the run.
bool VtRenderer::repeatRun(Line& line, int& col) const {
    const Look& look = line.at(col);
    if (!rep_.present() || !look.blank || !caps_.sgr || (erasable(look) && caps_.bce)) {
        return false;
    }
    const int runEnd = line.blanksEnd(col);
    const int length = runEnd - col + 1;
    if (length <= static_cast<int>(rep_.length(' ', length))) {
        return false;
    }
    Look blank = look;
    blank.fg = kDefault;
    State& state = line.state;
    prepareGlyph(state, blank, false, line.out);
    line.out += rep_.expand(' ', length);
    for (int c = col; c <= runEnd; ++c) {
        state.shown[index(line.row, c)] = line.at(c);
    }
    state.col = runEnd + 1;
    col = runEnd + 1;
    return true;
}

// One cell; blanks take the pen of the cell they lead to, so that the pen is set once.
void VtRenderer::drawCell(Line& line, int col) const {
    Look look = line.at(col);
    if (look.blank) {
        int next = col;
        while (next < kCols && line.at(next).blank) {
            ++next;
        }
        const Look& lead = line.at(next);
        if (lead.blank || lead.fg != look.fg) {
            look.fg = kDefault;  // any foreground: the one set stays
        }
    }
    writeCell(line.state, line.row, col, look, line.out);
    if (look.blank) {
        line.state.shown[index(line.row, col)] = line.at(col);
    }
}

void VtRenderer::coverReverseBlanks(State& state, const Looks& want, int row, int end,
                                    std::string& out) const {
    // Without colours the highlighted entry is reverse blanks around bold, blinking reverse
    // text, and each change from text to blank switches bold and blinking off (SGR 0 and
    // reverse again, or SGR 22 and 25). Cheaper where the words are many: the whole run in
    // the blanks' reverse first, the text's glyphs too, then the text again in its own pen.
    auto at = [&](int col) -> const Look& { return want[index(row, col)]; };
    auto changed = [&](int col) {
        const auto& shown = state.shown[index(row, col)];
        return !shown || !sameLook(*shown, at(col));
    };
    int col = 1;
    while (col <= end) {
        if (!changed(col) || !at(col).blank || !at(col).reverse || at(col).underline) {
            ++col;
            continue;
        }
        const Look& blank = at(col);
        std::optional<Look> text;
        int last = col;
        int textRuns = 0;
        for (int c = col; c <= end && changed(c); ++c) {
            const Look& look = at(c);
            if (look.blank) {
                if (!sameLook(look, blank)) {
                    break;
                }
            } else {
                Look pen = look;
                pen.ch = 0;
                if (look.underline || (text && !(pen == *text))) {
                    break;
                }
                textRuns += c == col || at(c - 1).blank ? 1 : 0;
                text = pen;
            }
            last = c;
        }
        if (textRuns < 2 || !text || !text->reverse) {
            col = last + 1;
            continue;
        }
        // As drawn cell by cell, and as covered.
        State drawn = state;
        std::string one;
        moveTo(drawn, row, col, one);
        for (int c = col; c <= last; ++c) {
            writeCell(drawn, row, c, at(c), one);
        }
        State covered = state;
        std::string two;
        moveTo(covered, row, col, two);
        for (int c = col; c <= last; ++c) {
            Look under = blank;
            under.ch = at(c).ch;
            under.blank = at(c).blank;
            writeCell(covered, row, c, under, two);
        }
        for (int c = col; c <= last; ++c) {
            if (!at(c).blank) {
                moveTo(covered, row, c, two);
                writeCell(covered, row, c, at(c), two);
            }
        }
        for (int c = col; c <= last; ++c) {
            covered.shown[index(row, c)] = at(c);
        }
        if (two.size() < one.size()) {
            out += two;
            state = covered;
        }
        col = last + 1;
    }
}

std::size_t VtRenderer::rewriteCost(const State& state, const Looks& want, int row, int from,
                                    int to) const {
    std::size_t cost = 0;
    for (int c = from; c < to && cost < 64; ++c) {
        const Look& look = want[index(row, c)];
        cost += glyphBytes(look.ch, caps_.utf8);
        // A blank too may need a pen of its own: one without the blinking or bold around it.
        Look probeLook = look;
        if (look.blank) {
            probeLook.fg = kDefault;
        }
        if (!penHolds(state.pen, probeLook)) {
            std::string pen;
            std::optional<Pen> probe = state.pen;
            setPen(probe, probeLook, pen);
            cost += pen.size() * 2;  // set here and back again
        }
        if (state.acs && acsLetter(look.ch) == '\0') {
            cost += caps_.rmacs.size() + caps_.smacs.size();
        }
    }
    return cost;
}

void VtRenderer::writeCell(State& state, int row, int col, const Look& look,
                           std::string& out) const {
    if (row == kRows && col == kCols && caps_.rmam.empty() && caps_.autowrap) {
        writeLastCell(state, look, out);
        return;
    }
    writeGlyph(state, look, out);
    state.shown[index(row, col)] = look;
    if (col < kCols) {
        state.col = col + 1;
    } else if (caps_.rmam.empty()) {
        state.row = state.col = 0;  // a terminal that wraps: where the cursor is depends on it
    } else {
        // Without autowrap the cursor stays on the row, on the last column or, in kitty,
        // past it: only a move to another column tells them apart (see MoveCosts).
        state.col = MoveCosts::kPastLastColumn;
    }
}

void VtRenderer::writeGlyph(State& state, const Look& look, std::string& out) const {
    // The frames' lines as +, -, | and = where the user asks for them.
    const bool asciiLine = caps_.asciiFrame && isFrameLine(look.ch);
    const char letter = caps_.utf8 || asciiLine ? '\0' : acsLetter(look.ch);
    const char line = letter != '\0' ? acsMap_[static_cast<unsigned char>(letter)] : '\0';
    const bool drawsLine = line != '\0' && !caps_.smacs.empty();
    prepareGlyph(state, look, drawsLine, out);
    if (drawsLine) {
        out += line;
    } else if (caps_.utf8 && !asciiLine) {
        // Every code is drawn as its glyph, control codes included: no cell byte goes out raw.
        const char32_t glyph = cp437::kToUnicode[look.ch];
        if (glyph < 0x80) {
            out += static_cast<char>(glyph);
        } else {
            cp437::appendUtf8(out, look.ch);
        }
    } else {
        out += cp437::kToAscii[look.ch];
    }
}

void VtRenderer::prepareGlyph(State& state, const Look& look, bool drawsLine,
                              std::string& out) const {
    if (state.acs == drawsLine && penHolds(state.pen, look)) {
        return;  // the pen and the set as they are: most cells
    }
    std::string pen;
    std::optional<Pen> next = state.pen;
    if (!penHolds(state.pen, look)) {
        setPen(next, look, pen);
    }
    // Blanks and letters never go out in the line-drawing set, and where the set is switched
    // with SGR (the SCO and ANSI consoles) no other SGR goes out while it is on.
    if (state.acs && (!drawsLine || (!pen.empty() && caps_.smacs.ends_with('m')))) {
        out += caps_.rmacs;
        state.acs = false;
    }
    out += pen;
    state.pen = next;
    if (drawsLine && !state.acs) {
        if (!state.acsEnabled) {
            out += caps_.enacs;  // makes the set the switch selects the line-drawing one
            state.acsEnabled = true;
        }
        out += caps_.smacs;
        state.acs = true;
    }
}

void VtRenderer::writeLastCell(State& state, const Look& look, std::string& out) const {
    const std::size_t last = index(kRows, kCols);
    const auto& before = state.shown[index(kRows, kCols - 1)];
    if (caps_.xenl) {
        // The wrap waits for the next character, which never comes: a move follows.
        writeGlyph(state, look, out);
        state.shown[last] = look;
        state.row = state.col = 0;
    } else if ((!caps_.ich.empty() || !caps_.smir.empty()) && before) {
        // Written one column to the left, then pushed into the last column by inserting the
        // cell that belongs there in front of it.
        Look left = *before;
        if (left.blank) {
            left.fg = kDefault;  // any foreground: the pen of the last cell stays
        }
        moveTo(state, kRows, kCols - 1, out);
        writeGlyph(state, look, out);
        state.col = kCols;
        moveTo(state, kRows, kCols - 1, out);
        if (!caps_.ich.empty()) {
            out += expand(caps_.ich, 1);
            writeGlyph(state, left, out);
        } else {
            out += caps_.smir;
            writeGlyph(state, left, out);
            out += caps_.rmir;
        }
        state.shown[last] = look;
        state.col = kCols;
    } else {
        // Nothing can write it without scrolling: it keeps what the clear left.
        state.shown[last] = look;
    }
}

void VtRenderer::setPen(std::optional<Pen>& pen, const Look& look, std::string& out) const {
    // A blank's foreground is any (kDefault): the one set stays. Never its blinking or bold (a
    // blank has neither).
    Pen want = penFor(pen, look);
    const bool freeFg = look.blank && look.fg == kDefault;
    if (!caps_.sgr) {
        pen = want;
        return;
    }
    if (pen == want) {
        return;
    }
    const bool dropsAttribute =
        pen && ((pen->bold && !want.bold) || (pen->blink && !want.blink) ||
                (pen->reverse && !want.reverse) || (pen->underline && !want.underline));
    std::string params = penParams(pen, want, !pen || (dropsAttribute && !caps_.attributesOff));
    if (dropsAttribute) {
        Pen fresh = want;
        if (freeFg && want.fg != kDefault && usualFg_ != kDefault) {
            // A blank's foreground set again after SGR 0 costs the same in any colour: the
            // screen's usual text colour, which the next change most likely needs.
            fresh.fg = usualFg_;
        }
        // SGR 0 and the attributes again may be shorter than switching attributes off.
        std::string reset = penParams(pen, fresh, true);
        if (!caps_.attributesOff || reset.size() < params.size()) {
            params = std::move(reset);
            want = fresh;
        }
    }
    out += "\x1b[";
    out += params;
    out += 'm';
    pen = want;
}

std::string VtRenderer::penParams(const std::optional<Pen>& pen, const Pen& want,
                                  bool reset) const {
    const Pen from = reset || !pen ? Pen{} : *pen;
    std::string params = reset ? "0" : "";
    auto add = [&](const std::string& param) {
        if (!params.empty()) {
            params += ';';
        }
        params += param;
    };
    if (want.bold != from.bold) {
        add(want.bold ? "1" : "22");
    }
    if (want.blink != from.blink) {
        add(want.blink ? "5" : "25");
    }
    if (want.reverse != from.reverse) {
        add(want.reverse ? "7" : "27");
    }
    if (want.underline != from.underline) {
        add(want.underline ? "4" : "24");
    }
    if (want.fg != from.fg && want.fg != kDefault) {
        std::string colour;
        appendColour(colour, want.fg, false, caps_);
        add(colour);
    }
    if (want.bg != from.bg && want.bg != kDefault) {
        std::string colour;
        appendColour(colour, want.bg, true, caps_);
        add(colour);
    }
    if (want.fg == kDefault && from.fg != kDefault) {
        add("39");
    }
    if (want.bg == kDefault && from.bg != kDefault) {
        add("49");
    }
    return params;
}

std::size_t VtRenderer::moveCost(const State& state, int row, int col) const {
    return moves_.shortest(state.row, state.col, row, col).length;
}

void VtRenderer::moveTo(State& state, int row, int col, std::string& out) const {
    if (state.row == row && state.col == col) {
        return;
    }
    // A cursor past the last column that goes on to the last column of a row stays past it.
    const bool past = state.col == MoveCosts::kPastLastColumn && col == kCols;
    out += moves_.bytes(moves_.shortest(state.row, state.col, row, col));
    state.row = row;
    state.col = past ? MoveCosts::kPastLastColumn : col;
}

void VtRenderer::placeCursor(const Frame& frame, std::string& out) {
    if (frame.cursor == CursorShape::Hidden) {
        if (cursorVisible_ && !caps_.civis.empty()) {
            out += caps_.civis;
            cursorVisible_ = false;
        }
        return;
    }
    // Column 81 (a row just filled) shows on the last column.
    moveTo(state_, std::clamp(frame.cursorRow, 1, kRows), std::clamp(frame.cursorCol, 1, kCols),
           out);
    const bool painted = paintsCursor() &&
                         (frame.cursor == CursorShape::Block || (!caps_.smul.empty() && caps_.sgr));
    if (painted) {
        // The cell shows the cursor: the terminal's own, whatever its shape and colour, is
        // hidden where it can be (and otherwise stands on the painted cell).
        if (cursorVisible_ && !caps_.civis.empty()) {
            out += caps_.civis;
            cursorVisible_ = false;
        }
        shape_ = frame.cursor;
        return;
    }
    if (!caps_.shape.empty()) {
        if (!cursorVisible_) {
            out += caps_.cnorm;
            cursorVisible_ = true;
            shape_.reset();  // showing it may have set the terminal's own blinking
        }
        if (shape_ != frame.cursor) {
            // Blinking, as the PC's text cursor is: DECSCUSR 3 underline, 1 block.
            out += expand(caps_.shape, frame.cursor == CursorShape::Block ? 1 : 3);
            shape_ = frame.cursor;
        }
        return;
    }
    // Without DECSCUSR the normal cursor is the underline, the very visible one the block.
    const bool block = frame.cursor == CursorShape::Block && !caps_.cvvis.empty();
    if (!cursorVisible_ || shape_ != frame.cursor) {
        out += block ? caps_.cvvis : caps_.cnorm;
        cursorVisible_ = true;
        shape_ = frame.cursor;
    }
}

std::string VtRenderer::renderBelowShell(const Frame& frame) {
    // Each row printed is the cells up to its last one that is not a blank in the
    // terminal's own colours (light grey on black stands for them here).
    auto isPlain = [](const Cell& cell) {
        return (cell.ch == ' ' || cell.ch == 0 || cell.ch == 0xFF) && (cell.colour.bg & 7) == 0;
    };
    auto rowLength = [&](const Frame& f, int row) {
        int length = kCols;
        while (length > 0 && isPlain(f.at(row, length))) {
            --length;
        }
        return length;
    };
    int rows = std::clamp(frame.cursorRow, 1, kRows);
    for (int row = kRows; row > rows; --row) {
        if (rowLength(frame, row) > 0) {
            rows = row;
            break;
        }
    }
    std::string out;
    if (belowRows_ == 0) {
        belowRows_ = 1;
        belowCursor_ = 1;
        known_ = false;
        lastShown_.reset();
    }
    auto goToRow = [&](int row) {
        out += caps_.cr;
        if (row < belowCursor_) {
            out += moves_.steps(MoveCosts::Direction::Up, belowCursor_ - row);
        }
        while (belowCursor_ < row) {
            out += "\n";  // a line feed scrolls at the bottom, as the shell's output does
            ++belowCursor_;
        }
        belowCursor_ = row;
        belowRows_ = std::max(belowRows_, row);
        state_.row = state_.col = 0;
    };
    for (int row = 1; row <= rows; ++row) {
        const bool printed = lastShown_ && row <= belowRows_;
        const int length = rowLength(frame, row);
        const int oldLength = printed ? rowLength(*lastShown_, row) : 0;
        if (printed) {
            bool same = true;
            for (int col = 1; col <= kCols && same; ++col) {
                same = frame.at(row, col) == lastShown_->at(row, col);
            }
            if (same) {
                continue;
            }
        }
        if (length == 0 && oldLength == 0) {
            continue;
        }
        goToRow(row);
        for (int col = 1; col <= length; ++col) {
            const Cell& cell = frame.at(row, col);
            Look look = lookOf(cell);
            if ((cell.colour.bg & 7) == 0 && (look.blank || (cell.colour.fg & 15) == 7)) {
                look.fg = kDefault;  // light grey on black: the terminal's own colours
                look.bg = kDefault;
            }
            writeCell(state_, row, col, look, out);
        }
        if (oldLength > length) {
            Look plain;
            plain.fg = plain.bg = kDefault;
            setPen(state_.pen, plain, out);
            out += caps_.el.empty() ? std::string(static_cast<std::size_t>(oldLength - length), ' ')
                                    : caps_.el;
        }
        state_.row = state_.col = 0;
    }
    // The cursor: on its row, in its column.
    const int row = std::clamp(frame.cursorRow, 1, kRows);
    const int col = std::clamp(frame.cursorCol, 1, kCols);
    goToRow(row);
    if (col > 1) {
        out += moves_.steps(MoveCosts::Direction::Right, col - 1);
    }
    if (frame.cursor == CursorShape::Hidden) {
        if (cursorVisible_ && !caps_.civis.empty()) {
            out = caps_.civis + out;
            cursorVisible_ = false;
        }
    } else if (!cursorVisible_) {
        out += caps_.cnorm;
        cursorVisible_ = true;
    }
    lastShown_ = frame;
    return out;
}

std::string VtRenderer::enter() const {
    return caps_.rmam + numericKeypad(caps_.smkx);
}

std::string VtRenderer::leave(const Frame& frame) {
    std::string out;
    if (lastShown_ && !frame.belowShell && paintsCursor() && known_) {
        // The cell that showed the cursor as it is without it: the shell's own cursor is back.
        Frame plain = *lastShown_;
        plain.cursor = CursorShape::Hidden;
        drawChanges(state_, looksOf(plain), out);
    }
    if (caps_.sgr) {
        out += "\x1b[0m";  // the terminal's own colours
    }
    if (state_.acs) {
        out += caps_.rmacs;
    }
    if (!caps_.civis.empty()) {
        out += caps_.cnorm;  // shown, in the normal shape
    }
    if (!caps_.shape.empty()) {
        // The terminal's own cursor shape: the entry's Se, else DECSCUSR's default.
        out += caps_.shapeReset.empty() ? expand(caps_.shape, 0) : caps_.shapeReset;
    }
    out += caps_.smam;
    out += caps_.rmkx;
    if (frame.belowShell) {
        if (belowRows_ > 0 && frame.cursorCol > 1) {
            out += "\r\n";
        }
        return out;
    }
    if (!lastShown_) {
        return out;
    }
    // The shell's prompt continues where the program's cursor stood.
    const int row = std::clamp(frame.cursorRow, 1, kRows);
    out += expand(caps_.cup, row - 1, std::clamp(frame.cursorCol, 1, kCols) - 1);
    if (frame.cursorCol > kCols) {
        out += "\r\n";  // column 81: the row is full and the next character goes below
    }
    return out;
}

bool leavesAtTheNotice(platform::Key key) {
    return key == platform::extended(platform::scan::kF1) || key == platform::ordinary(0x1B) ||
           key == platform::ordinary(3);
}

std::string renderNotice(const TerminalCaps& caps, int rows, int cols) {
    std::string out = (caps.sgr ? "\x1b[0m" : "") + caps.civis + caps.clear;
    if (rows <= 0 || cols <= 0) {
        return out;
    }
    // Two paragraphs, each wrapped at the window's width: what is wrong, and how to leave.
    const std::array<std::string, 2> paragraphs{
        "bootmenu needs a window of at least 80 x 25 characters; this one is " +
            std::to_string(cols) + " x " + std::to_string(rows) + ".",
        "F1 or Esc quits."};
    const auto width = static_cast<std::size_t>(cols);
    std::vector<std::string> lines;
    for (const std::string& text : paragraphs) {
        if (!lines.empty() && lines.back().empty()) {
            lines.pop_back();
        }
        lines.emplace_back();
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find(' ', pos);
            if (end == std::string::npos) {
                end = text.size();
            }
            std::string_view word = std::string_view(text).substr(pos, end - pos);
            pos = end + 1;
            while (!word.empty()) {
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
                    lines.emplace_back();
                }
            }
        }
    }
    if (lines.back().empty()) {
        lines.pop_back();
    }
    const int shown = std::min(rows, static_cast<int>(lines.size()));
    for (int i = 0; i < shown; ++i) {
        out += expand(caps.cup, i, 0);
        out += lines[static_cast<std::size_t>(i)];
    }
    return out;
}

}  // namespace terminal
