#include "console/screen.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "console/failure.hpp"
#include "console/keyboard.hpp"

namespace console {
namespace {

// Rows 2..24 move up one row, row 1's content is lost and row 24 becomes blank.
void scrollArea(Screen& s) {
    auto first = s.cells.begin();
    std::copy(first + kCols, first + kScrollBottom * kCols, first);
    std::fill(first + (kScrollBottom - 1) * kCols, first + kScrollBottom * kCols,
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

void emitAll(Console& con, std::string_view text) {
    for (char c : text) {
        emit(con, static_cast<std::uint8_t>(c));
    }
}

// The fit rule: an item that does not fit on the rest of the row starts on the next one.
void fit(Console& con, std::size_t length) {
    const Screen& s = con.screen;
    if (s.col != 1 && length > static_cast<std::size_t>(kCols - s.col + 1)) {
        newLine(con.screen);
    }
}

// Digits of a number without sign.
std::string digitsOf(long n) { return std::to_string(n < 0 ? -n : n); }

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
    con.screen.colour = Colour{static_cast<std::uint8_t>(fg & 31), static_cast<std::uint8_t>(bg & 7)};
}

void setColours(Console& con, int fg, int bg, int border) {
    setColours(con, fg, bg);
    con.screen.border = static_cast<std::uint8_t>(border & 15);
}

void clearScreen(Console& con) {
    con.screen.cells.fill(Cell{' ', con.screen.colour});
    con.screen.cleared = true;
    con.screen.row = 1;
    con.screen.col = 1;
}

void locate(Console& con, int row, int col, Where where) {
    if (row < 1 || row > kRows || col < 1 || col > kCols) {
        throw Failure(message::kIllegalFunctionCall, where);
    }
    con.screen.row = row;
    con.screen.col = col;
}

void print(Console& con, std::string_view text, End end) {
    fit(con, text.size());
    emitAll(con, text);
    if (end == End::Line) {
        newLine(con.screen);
    }
}

void putText(Console& con, std::string_view text) { emitAll(con, text); }

void lineEnd(Console& con) { newLine(con.screen); }

void printNumber(Console& con, std::int16_t n, End end) {
    std::string item = (n < 0 ? "-" : " ") + digitsOf(n) + " ";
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
    std::string number = (n < 0 ? "-" : "") + digitsOf(n);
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

void centreLine(Console& con, int row, std::string_view text, End end, Where where) {
    locate(con, row, centreColumn(text.size()), where);
    print(con, text, end);
}

void setLabelLine(Console& con, bool shown) { con.screen.labelLine = shown; }

void setCursor(Console& con, platform::CursorShape shape) { con.screen.cursor = shape; }

platform::Frame composeFrame(const Console& con) {
    platform::Frame frame;
    frame.cells = con.screen.cells;
    frame.cursorRow = con.screen.row;
    frame.cursorCol = con.screen.col;
    frame.cursor = con.screen.cursor;
    frame.border = con.screen.border;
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
