/*
 * Keeps the screen that a stream of terminal output would give: 25 rows of 80 cells, each a glyph
 * and the pen it was drawn with. feed is the way in; it tries the terminal's own strings first,
 * then passes escape sequences to control, which hands pen changes to sgr, and puts characters at
 * row and col. Cursor, pen and modes carry over between calls, so output may come in pieces as
 * long as no sequence or character is split. caps decides how wrapping, line drawing and erasing
 * behave, and has to be set before feeding.
 */
#pragma once
// The terminal the renderer's output is played back into, for the renderer's tests and the
// golden screens' round trip through the renderer.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "terminal/renderer.hpp"

namespace testing_support {

using platform::posix::TerminalCaps;

// The two numberings swap the red and blue bits: ANSI 1, red, is PC 4, and ANSI 3, yellow, is PC
// 6.
inline constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A small terminal: plays the renderer's output back the way a terminal with autowrap off
// takes it, so that a test can compare what it would show with the frame.
struct TerminalModel {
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
    bool g0Lines = false, g1Lines = false, shifted = false, sgrLines = false;

    // Rows and columns count from 1, so (2, 1) is index 80. There is no range check: r must be 1
    // to 25 and c 1 to 80.
    Shown& at(int r, int c) { return cells[static_cast<std::size_t>((r - 1) * 80 + c - 1)]; }
    // The blank takes the pen's background but not its foreground, reverse or underline.
    void erase(int r, int c) {
        at(r, c) = Shown{" ", Pen{-1, pen.bg, caps && pen.bold, caps && pen.blink, false}};
    }
    // Line drawing comes either from the set in G0 or G1, whichever SO and SI have selected, or
    // from SGR 11 or 12.
    bool linesSelected() const { return (shifted ? g1Lines : g0Lines) || sgrLines; }
    // For wrapping only. A '\n' is handled in feed, keeps the column and stays on row 25 without a
    // failure.
    void nextRow() {
        if (row == 25) {
            ADD_FAILURE() << "the screen scrolled";
        }
        row = std::min(row + 1, 25);
        col = 1;
    }
    // One of the terminal's own strings at out[i]: handled, and its name noted.
    bool own(std::string_view out, std::size_t& i) {
        if (!caps) {
            return false;
        }
        for (const auto& [name, cap] :
             {std::pair<std::string_view, const std::string*>{"enacs", &caps->enacs},
              {"smacs", &caps->smacs},
              {"rmacs", &caps->rmacs}}) {
            // An empty string would match everywhere, and i += 0 - 1 would step back, so feed
            // would never get past this byte.
            if (cap->empty() || !out.substr(i).starts_with(*cap)) {
                continue;
            }
            // Played as plain sequences, so sequences holds the string's parts first and then its
            // name.
            feedRaw(*cap);
            sequences.emplace_back(name);
            // One short of the length, because feed's loop adds the last step.
            i += cap->size() - 1;
            return true;
        }
        return false;
    }
    void feedRaw(std::string_view bytes) {
        const TerminalCaps* saved = caps;
        caps = nullptr;  // no own-string matching inside: the parts are plain sequences
        // With caps null, control would take even "?7h" as wrapping off, so the setting from
        // before is put back afterwards.
        const bool keep = wraps;
        feed(bytes);
        caps = saved;
        wraps = keep;
    }

    // Parameters apply from left to right: "0;1" clears the pen and then sets bold. Colours are
    // stored in PC numbers, so 31 gives 4 and the bright 91 gives 12.
    void sgr(const std::vector<int>& params) {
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

    void feed(std::string_view out) {
        for (std::size_t i = 0; i < out.size(); ++i) {
            const char c = out[i];
            // Before the branches below, since one of these strings may start with ESC or be a
            // lone SO.
            if (own(out, i)) {
                pendingWrap = false;
                continue;
            }
            if (c == '\x1b') {
                std::size_t end = i + 1;
                if (end < out.size() && out[end] == '[') {
                    ++end;
                    // A CSI sequence ends at the first byte from 0x40 to 0x7E. '[' lies in that
                    // range itself, which is why it was stepped over first.
                    while (end < out.size() && !(out[end] >= 0x40 && out[end] <= 0x7E)) {
                        ++end;
                    }
                } else if (end < out.size() && (out[end] == '(' || out[end] == ')')) {
                    ++end;  // a character set designated: ESC ( 0, ESC ) 0, ESC ( B
                }
                // end stands on the last byte, hence the + 1; substr shortens a sequence that the
                // end of out cuts off.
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
                // Moves down only; the column changes with '\r' alone.
                row = std::min(row + 1, 25);
                pendingWrap = false;
            } else if (c == '\r') {
                col = 1;
                pendingWrap = false;
            } else if (c == '\b') {
                col = std::max(col - 1, 1);
                pendingWrap = false;
            } else if (c == '\x0e' || c == '\x0f') {
                shifted = c == '\x0e';
                acs = shifted;
                sequences.emplace_back(1, c);
            } else {
                std::size_t width = 1;
                const auto byte = static_cast<unsigned char>(c);
                width = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
                // Each byte is then a whole character, whatever UTF-8 would make of it.
                if (caps && linesSelected()) {
                    width = 1;  // a byte of the line-drawing set
                }
                std::string glyph(out.substr(i, width));
                // Saved before the "acs:" mark goes on, since REP feeds these bytes through again.
                lastPrinted = glyph;
                if (caps ? linesSelected() : acs) {
                    if (caps && caps->acsc.find(c) == std::string::npos) {
                        ADD_FAILURE() << "'" << c << "' sent in the line-drawing set";
                    }
                    // The mark keeps a line-drawing 'q' from comparing equal to the letter q.
                    glyph.insert(0, "acs:");
                }
                if (pendingWrap) {
                    nextRow();
                    pendingWrap = false;
                }
                // Opens a gap at the cursor by pushing the rest of the row right; the character
                // then fills it.
                if (insertMode) {
                    insertBlanks(1);
                }
                at(row, col) = Shown{glyph, pen};
                // At column 80 without wrapping the cursor stays put, and the next character
                // overwrites the last cell.
                if (col < 80) {
                    ++col;
                } else if (wraps && caps->xenl) {
                    // The wrap waits for the next character. An escape sequence, line feed, return
                    // or backspace in between cancels it, so a full last column alone does not
                    // move the cursor down.
                    pendingWrap = true;
                } else if (wraps) {
                    nextRow();
                }
                i += width - 1;
            }
        }
    }

    // Copies from the right end, so that no cell is overwritten before it has moved; what passes
    // column 80 is lost. With col 10 and n 2, cell 80 takes 78, down to 12 taking 10, and then 10
    // and 11 are erased.
    void insertBlanks(int n) {
        for (int c = 80; c >= col + n; --c) {
            at(row, c) = at(row, c - n);
        }
        for (int c = col; c < col + n && c <= 80; ++c) {
            erase(row, c);
        }
    }

    void control(const std::string& seq) {
        // Other escape sequences, such as ESC 7, change nothing here; feed has already noted them
        // in sequences.
        if (seq.size() < 3 || seq[1] != '[') {
            return;
        }
        const char final = seq.back();
        std::string body = seq.substr(2, seq.size() - 3);
        if (body == "?7" && (final == 'h' || final == 'l')) {
            // Without caps wrapping stays off, whatever the output asks for.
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
        // -1 marks a parameter with no digits yet: ";5" gives 0 and 5, and an empty body gives no
        // parameters at all.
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
        // A count that is missing or 0 means 1, as in ESC [ C.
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
                // ESC [ m without parameters is a full reset, the same as 0.
                sgr(params.empty() ? std::vector<int>{0} : params);
                break;
            case 'b': {
                // A copy, because feed assigns lastPrinted while still reading the view it was
                // given. Going through feed makes repeated characters wrap and take the pen like
                // printed ones.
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
};

}  // namespace testing_support
