/*
 * Turns a stream of terminal output into a grid of 25 by 80 cells and compares that grid with the
 * frame it ought to show. feed walks the bytes: the terminal's own strings go through own and
 * feedRaw, CSI sequences go to control, which hands colours and attributes to sgr, and printed
 * characters land in a cell with the pen of that moment. Cursor, pen, character set and wrap state
 * carry over from one feed to the next, so a cell depends on what was fed before. expectShows
 * reads the finished grid, while filled, put and session make the frames to draw.
 */
#include "support/vt_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "terminal/renderer.hpp"
#include "text/cp437.hpp"

namespace testing_support {

using platform::Cell;
using platform::Colour;
using platform::Frame;

namespace {

// ANSI numbers its colours with red as bit 0 and blue as bit 2, the PC the other way round: SGR 31
// (red) gives index 1 and so PC colour 4.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

// The blank takes the pen's background, so the colour must be set before the erase. Bold and blink
// stay on it only when caps is set, and expectShows then rejects them on a blank.
void Screen::erase(int r, int c) {
    at(r, c) = Shown{" ", Pen{-1, pen.bg, caps && pen.bold, caps && pen.blink, false}};
}

// On row 25 the cells are not moved up: the test fails, and the cursor stays on the last row.
void Screen::nextRow() {
    if (row == 25) {
        ADD_FAILURE() << "the screen scrolled";
    }
    row = std::min(row + 1, 25);
    col = 1;
}

bool Screen::own(std::string_view out, std::size_t& i) {
    if (!caps) {
        return false;
    }
    for (const auto& [name, cap] :
         {std::pair<std::string_view, const std::string*>{"enacs", &caps->enacs},
          {"smacs", &caps->smacs},
          {"rmacs", &caps->rmacs}}) {
        // An empty string would match everywhere and step i back by one, so feed would never get
        // past this byte.
        if (cap->empty() || !out.substr(i).starts_with(*cap)) {
            continue;
        }
        // The string's parts are recorded first and its name after them, so a smacs of one SO byte
        // leaves two entries in sequences.
        feedRaw(*cap);
        sequences.emplace_back(name);
        // Stops on the string's last byte, because feed's loop adds the final step.
        i += cap->size() - 1;
        return true;
    }
    return false;
}

void Screen::feedRaw(std::string_view bytes) {
    const TerminalCaps* saved = caps;
    caps = nullptr;  // no own-string matching inside: the parts are plain sequences
    // Without caps, control turns wraps off even for ESC [ ? 7 h, so the value from before is put
    // back afterwards.
    const bool keep = wraps;
    feed(bytes);
    caps = saved;
    wraps = keep;
}

// Parameters work in order on the pen as it stands: 0;1;33 clears it, sets bold, then foreground
// 6. 93 gives 6 + 8 = 14, a bright colour without bold. Codes outside this list fail the test.
void Screen::sgr(const std::vector<int>& params) {
    for (const int p : params) {
        if (p == 0) {
            pen = Pen{};
            sgrLines = false;  // as far as the program may rely on
        } else if (p == 1)
            pen.bold = true;
        else if (p == 22)
            pen.bold = false;
        else if (p == 5)
            pen.blink = true;
        else if (p == 25)
            pen.blink = false;
        else if (p == 7)
            pen.reverse = true;
        else if (p == 27)
            pen.reverse = false;
        else if (p == 4)
            pen.underline = true;
        else if (p == 24)
            pen.underline = false;
        else if (p == 11 || p == 12)
            sgrLines = true;
        else if (p == 10)
            sgrLines = false;
        else if (p >= 30 && p <= 37)
            pen.fg = kAnsiToPc[p - 30];
        else if (p >= 90 && p <= 97)
            pen.fg = kAnsiToPc[p - 90] + 8;
        else if (p == 39)
            pen.fg = -1;
        else if (p >= 40 && p <= 47)
            pen.bg = kAnsiToPc[p - 40];
        else if (p == 49)
            pen.bg = -1;
        else
            ADD_FAILURE() << "SGR " << p;
    }
}

// Nothing half read is kept between calls, so each call must hold whole sequences and whole UTF-8
// characters.
void Screen::feed(std::string_view out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        // Tried before the general parsing, since one of these strings may consist of several
        // sequences or of a plain control byte.
        if (own(out, i)) {
            pendingWrap = false;
            continue;
        }
        if (c == '\x1b') {
            std::size_t end = i + 1;
            if (end < out.size() && out[end] == '[') {
                ++end;
                // A CSI sequence runs up to its first byte from 0x40 to 0x7E; digits, semicolons
                // and question marks lie below that range.
                while (end < out.size() && !(out[end] >= 0x40 && out[end] <= 0x7E)) {
                    ++end;
                }
            } else if (end < out.size() && (out[end] == '(' || out[end] == ')')) {
                ++end;  // a character set designated: ESC ( 0, ESC ) 0, ESC ( B
            }
            const std::string seq(out.substr(i, end - i + 1));
            sequences.push_back(seq);
            if (seq.size() == 3 && (seq[1] == '(' || seq[1] == ')')) {
                (seq[1] == '(' ? g0Lines : g1Lines) = seq[2] == '0';
            } else if (seq ==
                           "\x1b"
                           "D" ||
                       seq ==
                           "\x1b"
                           "M") {
                row = std::clamp(row + (seq[1] == 'D' ? 1 : -1), 1, 25);  // IND, RI
            } else {
                control(seq);
            }
            i = end;
            pendingWrap = false;
        } else if (c == '\n') {
            row = std::min(row + 1, 25);
            pendingWrap = false;
        } else if (c == '\r') {
            col = 1;
            pendingWrap = false;
        } else if (c == '\b') {
            col = std::max(col - 1, 1);
            pendingWrap = false;
        } else if (c == '\x0e' || c == '\x0f') {
            // SO switches to G1 and SI back to G0. With caps, whether that means lines depends on
            // what was designated there; without caps, SO alone is enough.
            shifted = c == '\x0e';
            acs = shifted;
            sequences.emplace_back(1, c);
        } else {
            std::size_t width = 1;
            const auto byte = static_cast<unsigned char>(c);
            // The lead byte gives the length of a UTF-8 character: 0xE2, which begins the
            // box-drawing characters, means 3 bytes.
            width = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
            if (caps && linesSelected()) {
                width = 1;  // a byte of the line-drawing set
            }
            std::string glyph(out.substr(i, width));
            // Kept without the "acs:" mark, since a repeat goes through feed again and gets the
            // mark there.
            lastPrinted = glyph;
            if (caps ? linesSelected() : acs) {
                if (caps && caps->acsc.find(c) == std::string::npos) {
                    ADD_FAILURE() << "'" << c << "' sent in the line-drawing set";
                }
                glyph.insert(0, "acs:");
            }
            // The delayed wrap happens only when another character arrives, so with xenl the last
            // cell of row 25 can be filled without a scroll.
            if (pendingWrap) {
                nextRow();
                pendingWrap = false;
            }
            if (insertMode) {
                insertBlanks(1);
            }
            // The cursor may be at 81 here. Unclamped, row 25 would give index 24 * 80 + 80 =
            // 2000, one past the end of cells.
            col = std::min(col, 80);
            at(row, col) = Shown{glyph, pen};
            if (col < 80) {
                ++col;
            } else if (!wraps && pastEdge) {
                col = 81;
            } else if (wraps && caps->xenl) {
                pendingWrap = true;
            } else if (wraps) {
                nextRow();
            }
            i += width - 1;
        }
    }
}

void Screen::insertBlanks(int n) {
    // Goes from right to left so that no cell is overwritten before it is copied. With col 78 and
    // n 1, 79 moves to 80, 78 to 79, and the old cell 80 is lost.
    for (int c = 80; c >= col + n; --c) {
        at(row, c) = at(row, c - n);
    }
    for (int c = col; c < col + n && c <= 80; ++c) {
        erase(row, c);
    }
}

void Screen::control(const std::string& seq) {
    if (seq.size() < 3 || seq[1] != '[') {
        return;
    }
    const char final = seq.back();
    // Drops ESC, the bracket and the final byte: ESC [ 4 ; 7 H leaves "4;7".
    std::string body = seq.substr(2, seq.size() - 3);
    if (body == "?7" && (final == 'h' || final == 'l')) {
        wraps = caps && final == 'h';
        return;
    }
    if (body == "4" && (final == 'h' || final == 'l')) {
        insertMode = final == 'h';
        return;
    }
    const bool mode = final == 'h' || final == 'l';
    if ((body == "34" && mode) ||
        (!body.empty() && (body[0] == '?' || body[0] == '=' || body.back() == ' '))) {
        return;  // modes and cursor shapes
    }
    std::vector<int> params;
    // -1 marks a parameter with no digits yet, which counts as 0: ";7" gives 0 and 7, while an
    // empty body gives no parameters at all.
    int value = -1;
    for (char ch : body) {
        if (ch == ';') {
            params.push_back(value < 0 ? 0 : value);
            value = -1;
        } else {
            value = (value < 0 ? 0 : value * 10) + (ch - '0');
        }
    }
    if (value >= 0 || !params.empty()) {
        params.push_back(value < 0 ? 0 : value);
    }
    // A missing or zero count means 1, as do missing or zero coordinates below.
    const int n = params.empty() ? 1 : std::max(params[0], 1);
    switch (final) {
        case 'H':
            row = params.empty() ? 1 : n;
            col = params.size() < 2 ? 1 : std::max(params[1], 1);
            break;
        case 'G':
            col = n;
            break;
        case 'd':
            row = n;
            break;
        case 'A':
            row = std::max(row - n, 1);
            break;
        case 'B':
            row = std::min(row + n, 25);
            break;
        case 'C':
            col = std::min(col + n, 80);
            break;
        case 'D':
            col = std::max(col - n, 1);
            break;
        case 'X':
            // Erasing leaves the cursor where it is and stops at the end of the row.
            for (int c = col; c < col + n && c <= 80; ++c)
                erase(row, c);
            break;
        case '@':
            insertBlanks(n);
            break;
        case 'K':
            for (int c = col; c <= 80; ++c)
                erase(row, c);
            break;
        case 'J':
            for (int r = 1; r <= 25; ++r)
                for (int c = 1; c <= 80; ++c)
                    erase(r, c);
            break;
        case 'm':
            // ESC [ m without parameters is a full reset.
            sgr(params.empty() ? std::vector<int>{0} : params);
            break;
        case 'b': {
            // A copy is needed: feed assigns to lastPrinted while still reading the bytes it was
            // given.
            const std::string repeated = lastPrinted;
            for (int k = 0; k < n; ++k) {
                feed(repeated);
            }
            break;
        }
        default:
            ADD_FAILURE() << "unexpected sequence " << seq.substr(1);
    }
}

Frame filled(Colour colour) {
    Frame frame;
    for (auto& cell : frame.cells) {
        cell = Cell{' ', colour};
    }
    return frame;
}

// Bytes are stored as code page 437 codes, and nothing is clipped or wrapped here, so the text
// must fit its row: ten characters from column 68 end at 77.
void put(Frame& frame, int row, int col, std::string_view text, Colour colour) {
    for (char c : text) {
        frame.at(row, col++) = Cell{static_cast<std::uint8_t>(c), colour};
    }
}

void expectShows(Screen& screen, const Frame& frame, const TerminalCaps& caps,
                 const std::string& what) {
    int faults = 0;
    // Stops after five wrong cells, so that a wholly wrong screen doesn't report all 2000.
    for (int r = 1; r <= 25 && faults < 5; ++r) {
        for (int c = 1; c <= 80 && faults < 5; ++c) {
            const Cell& cell = frame.at(r, c);
            const Screen::Shown& shown = screen.at(r, c);
            // Codes 0 and 0xFF look like a space, and the screen must show a real space for all
            // three.
            const bool blank = cell.ch == ' ' || cell.ch == 0 || cell.ch == 0xFF;
            std::string glyph;
            if (caps.utf8) {
                platform::cp437::appendUtf8(glyph, cell.ch);
            } else {
                // The line-drawing set where the entry has the line, else an ASCII stand-in.
                const char letter = terminal::acsLetter(cell.ch);
                glyph = std::string(1, platform::cp437::kToAscii[cell.ch]);
                // acsc is a list of pairs, a letter and then the byte this terminal wants for it.
                // In "qqxx" the letter x matches at i = 2 and sends acsc[3]. The "acs:" mark is
                // the one feed adds.
                for (std::size_t i = 0; letter && i + 1 < caps.acsc.size(); i += 2) {
                    if (caps.acsc[i] == letter && !caps.smacs.empty()) {
                        glyph = std::string("acs:") + caps.acsc[i + 1];
                    }
                }
            }
            // The low four bits are the colour and 16 is blinking: 31 is bright white (15)
            // blinking.
            const int fg = cell.colour.fg & 15;
            const bool blink = (cell.colour.fg & 16) != 0;
            bool ok = blank ? shown.glyph == " " : shown.glyph == glyph;
            // Nothing a terminal may draw as a brighter background on a blank.
            ok = ok && (!blank || (!shown.pen.blink && !shown.pen.bold));
            if (caps.colours == 0) {
                // Without colours, a background of 7 or blinking text must appear in reverse, if
                // the terminal has it.
                const bool reverse = caps.reverse && (cell.colour.bg == 7 || blink);
                ok = ok && shown.pen.fg == -1 && shown.pen.bg == -1 && shown.pen.reverse == reverse;
                ok = ok && (blank || (shown.pen.bold == (caps.bold && fg >= 8) &&
                                      shown.pen.blink == (caps.blink && blink)));
            } else {
                ok = ok && shown.pen.bg == cell.colour.bg && !shown.pen.reverse;
                // The foreground of a blank can't be seen, so only its background and attributes
                // count.
                if (!blank) {
                    ok = ok && shown.pen.blink == blink;
                    // With fewer than 16 colours brightness is sent as bold: foreground 14 must
                    // show as 6 with bold. With 16 or more, 14 itself is expected.
                    ok = ok && (caps.colours >= 16
                                    ? shown.pen.fg == fg
                                    : shown.pen.fg == (fg & 7) && shown.pen.bold == (fg >= 8));
                }
            }
            if (!ok) {
                ++faults;
                ADD_FAILURE() << what << ": cell " << r << "," << c << " shows '" << shown.glyph
                              << "' fg " << shown.pen.fg << " bg " << shown.pen.bg << " for code "
                              << int(cell.ch) << " in " << int(cell.colour.fg) << " on "
                              << int(cell.colour.bg);
            }
        }
    }
}

std::vector<Frame> session() {
    std::vector<Frame> frames;
    Frame menu = filled(Colour{1, 1});
    put(menu, 1, 1, "\xc9\xcd\xcd\xcd\xbb", Colour{11, 1});
    put(menu, 2, 35, "Quellhaven", Colour{14, 1});
    put(menu, 8, 20, " m a k e  y o u r ", Colour{10, 1});
    put(menu, 10, 5, "  1)    Standard DOS 6 set-up", Colour{31, 1});
    put(menu, 11, 5, "  2)   Games", Colour{11, 1});
    put(menu, 25, 2, "[F1] to quit", Colour{10, 1});
    // The vector takes a copy, so the menu can be changed for the next frame.
    frames.push_back(menu);
    put(menu, 10, 5, "  1)    Standard DOS 6 set-up", Colour{11, 1});
    put(menu, 11, 5, "  2)   Games", Colour{31, 1});
    frames.push_back(menu);
    Frame report = filled(Colour{7, 0});
    put(report, 10, 20, "The current configuration level is for:", Colour{7, 0});
    put(report, 14, 30, "REM Standard", Colour{7, 0});
    put(report, 25, 1, " F1 ", Colour{0, 7});
    // Blinking text up to the last columns, as F2's and F10's screens have it.
    put(report, 1, 68, "*Blinking*", Colour{31, 0});
    // The literal is split because B is a hex digit and would otherwise be read as part of the
    // \xb3 escape.
    put(report, 11, 71,
        "\xb3"
        "Blinking",
        Colour{30, 0});
    frames.push_back(report);
    // The fixed seed and plain remainders give the same frames on every run and with every
    // standard library; the library's distributions would not promise that.
    std::mt19937 random(7);
    // Changes pile up from round to round, so each noisy frame differs from the one before in at
    // most 150 cells, apart from the two rows filled in round 3.
    Frame noisy = frames[0];
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 150; ++i) {
            Cell& cell = noisy.cells[random() % 2000];
            const auto pick = random() % 4;
            cell.ch = pick == 0 ? ' ' : static_cast<std::uint8_t>(32 + random() % 200);
            cell.colour = Colour{static_cast<std::uint8_t>(random() % 32),
                                 static_cast<std::uint8_t>(random() % 8)};
        }
        if (round == 3) {
            // A long run of like blanks in a row, and a row ending in them.
            put(noisy, 5, 1, std::string(80, ' '), Colour{3, 2});
            // 71 blanks from column 10 end exactly at column 80.
            put(noisy, 6, 10, std::string(71, ' '), Colour{5, 4});
        }
        frames.push_back(noisy);
    }
    return frames;
}

}  // namespace testing_support
