#include "console/screen.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "console/console.hpp"
#include "console/failure.hpp"
#include "console/keyboard.hpp"
#include "text/byte_scan.hpp"

namespace console {
namespace {

// Rows 1..24 move up by count rows in one move; the rows that come free at the bottom become
// blank. Row 25 never scrolls.
void scrollArea(Screen& s, long long count = 1) {
    const auto rows = static_cast<int>(std::min<long long>(count, kScrollBottom));
    auto first = s.cells.begin();
    std::copy(first + rows * kCols, first + kScrollBottom * kCols, first);
    std::fill(first + (kScrollBottom - rows) * kCols, first + kScrollBottom * kCols,
              Cell{' ', s.colour});
}

void newLine(Screen& s) {
    if (s.row >= kScrollBottom) {
        scrollArea(s);
        s.row = kScrollBottom;
    } else {
        ++s.row;
    }
    s.col = 1;
}

void putCell(Screen& s, std::uint8_t ch) {
    if (s.col > kCols) {
        newLine(s);
    }
    s.at(s.row, s.col) = Cell{ch, s.colour};
    ++s.col;
}

// One character of printed text. The control codes 7, 9, 10, 11, 12, 13 and 28..31 act
// instead of showing; of those, only the bell, the tab and the line end do anything here, so
// that a file's content cannot move the cursor over the screen's other texts.
void emit(Console& con, std::uint8_t ch) {
    switch (ch) {
        case 7:
            bell(con);
            return;
        case 9:  // blanks up to the next multiple of 8 columns
            do {
                putCell(con.screen, ' ');
            } while ((con.screen.col - 1) % 8 != 0 && con.screen.col <= kCols);
            return;
        case 13:
            newLine(con.screen);
            return;
        case 10:
        case 11:
        case 12:
        case 28:
        case 29:
        case 30:
        case 31:
            return;
        default:
            putCell(con.screen, ch);
    }
}

// Printing by whole rows. The text is walked twice with a pen whose row counts every line
// end and never scrolls. The first walk writes nothing: it finds how many line ends the text
// makes, and so how far the screen scrolls in all, and where the last 24 of them fall. The
// area then scrolls once by that much, and the second walk, from the first row that stays on
// the screen, writes each run of characters straight to its final place. The screen ends
// exactly as printing cell by cell leaves it.

struct Pen {
    long long row;  // rows below the first line counted past the bottom, never scrolled
    int col;        // 81: the row is full, the next character goes to the next row
};

// Where the pen stood just before one of its line ends, and the text offset it was at.
struct LineEndMark {
    std::size_t offset;
    Pen pen;
};

constexpr std::string_view kTabBlanks = "        ";

// Walks text[from..] with the pen, calling lineEnd(offset, pen) before each line end it takes
// one at a time, and cells(row, col, bytes, count) for each run of characters within one row.
// A run of many rows skips all but its last 25 without a call: nothing of them can stay on
// the screen. Returns the number of bells.
template <class LineEnd, class Cells>
long walk(std::string_view text, std::size_t from, Pen& pen, bool endLine, LineEnd lineEnd,
          Cells cells) {
    long bells = 0;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    auto take = [&](const char* p) {
        lineEnd(static_cast<std::size_t>(p - begin), pen);
        ++pen.row;
        pen.col = 1;
    };
    for (const char* p = begin + from; p < end;) {
        const char* stop = findAnyControlOf<7, 9, 10, 11, 12, 13, 28, 29, 30, 31>(p, end);
        while (p < stop) {
            if (pen.col > kCols) {
                const long long rows = (stop - p + kCols - 1) / kCols;
                if (rows > kRows) {
                    pen.row += rows - kRows;
                    p += (rows - kRows) * kCols;
                }
                take(p);
            }
            const auto count = std::min<long>(stop - p, kCols + 1 - pen.col);
            cells(pen.row, pen.col, p, count);
            pen.col += static_cast<int>(count);
            p += count;
        }
        if (p == end) {
            break;
        }
        switch (*p) {
            case 7:
                ++bells;
                break;
            case 9: {
                if (pen.col > kCols) {
                    take(p);
                }
                const int blanks = 8 - (pen.col - 1) % 8;
                cells(pen.row, pen.col, kTabBlanks.data(), blanks);
                pen.col += blanks;
                break;
            }
            case 13:
                take(p);
                break;
            default:
                break;
        }
        ++p;
    }
    if (endLine) {
        take(end);
    }
    return bells;
}

void layOut(Console& con, std::string_view text, bool endLine) {
    Screen& s = con.screen;
    const int startRow = s.row;
    auto write = [&s](int row, int col, const char* bytes, long count) {
        Cell* cell = &s.at(row, col);
        for (long i = 0; i < count; ++i) {
            cell[i] = Cell{static_cast<std::uint8_t>(bytes[i]), s.colour};
        }
    };

    // The common item: no control code, within the rest of the row, and a line end (if any)
    // that does not scroll. Written in place, as both walks below would leave it.
    const auto room = static_cast<std::size_t>(kCols + 1 - s.col);
    if (s.col <= kCols + 1 && text.size() <= room && (text.empty() || s.col <= kCols) &&
        (!endLine || startRow < kScrollBottom) &&
        findAnyControlOf<7, 9, 10, 11, 12, 13, 28, 29, 30, 31>(
            text.data(), text.data() + text.size()) == text.data() + text.size()) {
        if (!text.empty()) {
            write(startRow, s.col, text.data(), static_cast<long>(text.size()));
        }
        if (endLine) {
            s.row = startRow + 1;
            s.col = 1;
        } else {
            s.col += static_cast<int>(text.size());
        }
        return;
    }

    // First walk: only row 25's own characters are written, as nothing moves them.
    std::array<LineEndMark, kScrollBottom> last{};
    std::size_t marks = 0;
    Pen pen{startRow, s.col};
    const long bells = walk(
        text, 0, pen, endLine,
        [&](std::size_t offset, Pen at) {
            last[marks++ % last.size()] = LineEndMark{offset, at};
        },
        [&](long long row, int col, const char* bytes, long count) {
            if (startRow == kRows && row == kRows) {
                write(kRows, col, bytes, count);
            }
        });

    // A line end from row 25 scrolls and goes on at row 24, as does one from row 24: rows
    // after the first sit one lower in the count when printing began on row 25.
    const long long below = startRow == kRows ? 1 : 0;
    const long long scrolled = std::max<long long>(0, pen.row - below - kScrollBottom);
    auto screenRow = [&](long long row) {
        return row == kRows && startRow == kRows ? kRows : row - below - scrolled;
    };
    const Pen final = pen;

    // The second walk starts at the line end onto the first row that stays, when the text
    // goes past it.
    std::size_t from = 0;
    pen = Pen{startRow, s.col};
    const long long firstKept = scrolled + below + 1;
    if (firstKept - 1 > startRow) {
        for (const LineEndMark& mark : last) {
            if (mark.pen.row == firstKept - 1) {
                from = mark.offset;
                pen = mark.pen;
            }
        }
    }
    if (scrolled > 0) {
        scrollArea(s, scrolled);
    }
    walk(
        text, from, pen, endLine, [](std::size_t, Pen) {},
        [&](long long row, int col, const char* bytes, long count) {
            const long long at = screenRow(row);
            if (at >= 1) {
                write(static_cast<int>(at), col, bytes, count);
            }
        });
    s.row = static_cast<int>(screenRow(final.row));
    s.col = final.col;
    for (long i = 0; i < bells; ++i) {
        bell(con);
    }
}

void emitAll(Console& con, std::string_view text) {
    layOut(con, text, false);
}

// The fit rule: an item that does not fit on the rest of the row starts on the next one.
void fit(Console& con, std::size_t length) {
    const Screen& s = con.screen;
    if (s.col != 1 && length > static_cast<std::size_t>(kCols - s.col + 1)) {
        newLine(con.screen);
    }
}

// Digits of a number without sign.
std::string digitsOf(long n) {
    return std::to_string(n < 0 ? -n : n);
}

// The label line shown over row 25: ten fields of eight columns, number then label.
struct Label {
    std::string_view number;
    std::string_view text;
};
constexpr std::array<Label, 10> kLabels{{{"1", "Quit  "},
                                         {"2", "Env   "},
                                         {"3", "Edit  "},
                                         {"4", "Equip "},
                                         {"5", "      "},
                                         {"6", "      "},
                                         {"7", "      "},
                                         {"8", "      "},
                                         {"9", "      "},
                                         {"10", "Apply"}}};

void drawLabels(platform::Frame& frame) {
    int col = 1;
    for (const Label& label : kLabels) {
        const int start = col;
        for (char c : label.number) {
            frame.at(kRows, col++) = Cell{static_cast<std::uint8_t>(c), Colour{7, 0}};
        }
        for (char c : label.text) {
            frame.at(kRows, col++) = Cell{static_cast<std::uint8_t>(c), Colour{0, 7}};
        }
        while (col < start + 8 && col <= kCols) {
            frame.at(kRows, col++) = Cell{' ', Colour{7, 0}};
        }
    }
}

}  // namespace

void setColours(Console& con, int fg, int bg) {
    con.screen.colour =
        Colour{static_cast<std::uint8_t>(fg & 31), static_cast<std::uint8_t>(bg & 7)};
}

void clearScreen(Console& con) {
    con.screen.cells.fill(Cell{' ', con.screen.colour});
    con.screen.cleared = true;
    con.screen.row = 1;
    con.screen.col = 1;
}

void locate(Console& con, int row, int col, CallSite where) {
    if (row < 1 || row > kRows || col < 1 || col > kCols) {
        throw Failure(message::kIllegalFunctionCall, where);
    }
    con.screen.row = row;
    con.screen.col = col;
}

void print(Console& con, std::string_view text, End end) {
    fit(con, text.size());
    layOut(con, text, end == End::Line);
}

void putText(Console& con, std::string_view text) {
    emitAll(con, text);
}

void putTextCellByCell(Console& con, std::string_view text) {
    for (char c : text) {
        emit(con, static_cast<std::uint8_t>(c));
    }
}

void lineEnd(Console& con) {
    newLine(con.screen);
}

void printNumber(Console& con, std::int16_t n, End end) {
    // Appended piece by piece: "literal" + std::string trips a false -Wrestrict in GCC 12 at -O3.
    std::string item(n < 0 ? "-" : " ");
    item += digitsOf(n);
    item += ' ';
    print(con, item, end);
}

void printUsing(Console& con, std::string_view pattern, int n) {
    const auto first = pattern.find('#');
    if (first == std::string_view::npos) {
        emitAll(con, pattern);
        return;
    }
    auto last = pattern.find_first_not_of('#', first);
    if (last == std::string_view::npos) {
        last = pattern.size();
    }
    const std::size_t positions = last - first;
    std::string number(n < 0 ? "-" : "");
    number += digitsOf(n);
    if (number.size() > positions) {
        number.insert(0, 1, '%');
    } else {
        number.insert(0, positions - number.size(), ' ');
    }
    emitAll(con, pattern.substr(0, first));
    emitAll(con, number);
    emitAll(con, pattern.substr(last));
}

int centreColumn(std::size_t length) {
    // 40 - length / 2, done in halves: twice the column is 80 - length.
    const long twice = 80 - static_cast<long>(std::min<std::size_t>(length, 1'000'000));
    if (twice % 2 == 0) {
        return static_cast<int>(twice / 2);
    }
    const long below = (twice - 1) / 2;  // exact: twice - 1 is even
    return static_cast<int>((below & 1) == 0 ? below : below + 1);
}

void centreLine(Console& con, int row, std::string_view text, End end, CallSite where) {
    locate(con, row, centreColumn(text.size()), where);
    print(con, text, end);
}

void setLabelLine(Console& con, bool shown) {
    con.screen.labelLine = shown;
}

void setCursor(Console& con, platform::CursorShape shape) {
    con.screen.cursor = shape;
}

platform::Frame composeFrame(const Console& con) {
    platform::Frame frame;
    frame.cells = con.screen.cells;
    frame.cursorRow = con.screen.row;
    frame.cursorCol = con.screen.col;
    frame.cursor = con.screen.cursor;
    frame.belowShell = !con.screen.cleared;
    if (con.screen.labelLine) {
        drawLabels(frame);
    }
    return frame;
}

void present(Console& con) {
    con.platform.present(composeFrame(con));
    pumpKeys(con);
}

}  // namespace console
