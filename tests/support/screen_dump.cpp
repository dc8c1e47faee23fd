/*
 * Turns a frame's cells into strings, one row at a time, with rows and columns counted from 1.
 * Characters become UTF-8, so a text row can have more bytes than columns, while a colour row has
 * exactly one byte per column.
 */
#include "support/screen_dump.hpp"

#include "text/cp437.hpp"

namespace testing_support {

std::string textRow(const platform::Frame& frame, int row) {
    std::string out;
    for (int col = 1; col <= platform::kCols; ++col) {
        platform::cp437::appendUtf8(out, frame.at(row, col).ch);
    }
    return out;
}

std::vector<std::string> textRows(const platform::Frame& frame) {
    std::vector<std::string> rows;
    for (int row = 1; row <= platform::kRows; ++row) {
        rows.push_back(textRow(frame, row));
    }
    return rows;
}

std::string colourRow(const platform::Frame& frame, int row) {
    static constexpr char kHex[] = "0123456789abcdef";
    static constexpr char kBlink[] = "0123456789ABCDEF";
    std::string out;
    for (int col = 1; col <= platform::kCols; ++col) {
        const auto fg = frame.at(row, col).colour.fg;
        // From 16 up the cell blinks: 11 gives 'b', 27 gives kBlink[11], 'B'. fg must be below 32.
        out += fg >= 16 ? kBlink[fg - 16] : kHex[fg];
    }
    return out;
}

}  // namespace testing_support
