/*
 * Checks where text and numbers land on a screen of 25 rows and 80 columns, and how the cursor,
 * scrolling, colours and bells follow. The tests set a position, print through the console and
 * read its cells back. Two rules run through them: print starts text on the next row if it is
 * longer than the columns left, while putText does not, and a filled row leaves the cursor in
 * column 81 until something more comes. The last test runs putTextCellByCell as the reference on
 * one console and putText or print on a second, and demands equal screens.
 */
#include "console/screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "console/failure.hpp"
#include "platform/fake/fake_platform.hpp"

namespace {

using console::End;

struct Fixture {
    platform::FakePlatform machine;
    console::Console con{machine};
    std::string rowText(int row) const {
        std::string out;
        for (int col = 1; col <= 80; ++col) {
            out += static_cast<char>(con.screen.at(row, col).ch);
        }
        // Drops trailing blanks. On a blank row the search returns npos, and npos + 1 wraps to 0,
        // so the result is an empty string.
        return out.substr(0, out.find_last_not_of(' ') + 1);
    }
};

struct PrintCase {
    // Becomes part of the test's name, so it must be unique and hold nothing but letters, digits
    // and underscores.
    const char* name;
    int row, col;  // start
    std::string text;
    End end;
    int wantRow, wantCol;  // cursor afterwards
    // Kept apart from the start, because the fit rule may move the text to the next row before it
    // is written.
    int textRow, textCol;  // where the first character landed
};

class PrintRules : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PrintRules, CursorAndPlacement) {
    const PrintCase& c = GetParam();
    Fixture f;
    console::locate(f.con, c.row, c.col);
    console::print(f.con, c.text, c.end);
    EXPECT_EQ(f.con.screen.row, c.wantRow);
    EXPECT_EQ(f.con.screen.col, c.wantCol);
    EXPECT_EQ(f.con.screen.at(c.textRow, c.textCol).ch, static_cast<unsigned char>(c.text[0]));
}

// From column 75 six columns are left, so ten characters move to row 4 and end with the cursor in
// column 11. From column 71 exactly ten are left, so they stay and the cursor waits in column 81.
// Text already in column 1 gains nothing by moving: 85 characters fill row 3 and put five on row
// 4.
INSTANTIATE_TEST_SUITE_P(
    Screen, PrintRules,
    ::testing::Values(
        PrintCase{"full_row_then_line_end_takes_one_row", 3, 1, std::string(80, 'x'), End::Line, 4,
                  1, 3, 1},
        PrintCase{"full_row_leaves_column_81", 3, 1, std::string(80, 'x'), End::Stay, 3, 81, 3, 1},
        PrintCase{"ten_from_75_goes_to_next_row", 3, 75, "abcdefghij", End::Stay, 4, 11, 4, 1},
        PrintCase{"ten_from_71_fits", 3, 71, "abcdefghij", End::Stay, 3, 81, 3, 71},
        PrintCase{"long_text_wraps_at_81", 3, 1, std::string(85, 'y'), End::Stay, 4, 6, 3, 1},
        PrintCase{"line_end_on_23_no_scroll", 23, 1, "a", End::Line, 24, 1, 23, 1},
        PrintCase{"line_end_on_25_scrolls_to_24", 25, 1, "z", End::Line, 24, 1, 25, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Row 25 lies outside the scrolled area. A line end there pushes "top" off the screen, moves
// "second" up to row 1 and blanks row 24, but leaves "bottom" where it was printed.
TEST(Screen, LineEndOnRow25ScrollsRows1To24AndKeepsRow25) {
    Fixture f;
    console::locate(f.con, 1, 1);
    console::print(f.con, "top");
    console::locate(f.con, 2, 1);
    console::print(f.con, "second");
    console::locate(f.con, 25, 1);
    console::print(f.con, "bottom", End::Line);
    EXPECT_EQ(f.rowText(1), "second");
    EXPECT_EQ(f.rowText(24), "");
    EXPECT_EQ(f.rowText(25), "bottom");
}

TEST(Screen, ScrolledRowIsBlankInCurrentColours) {
    Fixture f;
    console::setColours(f.con, 14, 1);
    console::locate(f.con, 24, 1);
    console::lineEnd(f.con);
    // Nothing was printed in this cell, so its colour can come only from the scroll, which fills
    // the new row with the current colours and not the default ones.
    EXPECT_EQ(f.con.screen.at(24, 5).colour, (platform::Colour{14, 1}));
}

// The item form puts a blank or a minus before the number and a blank behind it. A template pads
// on the left to its count of # signs; a number too wide for it is printed in full behind a %, and
// other characters in the template are copied.
TEST(Screen, NumbersInItemFormAndThroughTemplates) {
    struct Case {
        int n;
        const char* pattern;  // nullptr: item form
        const char* want;
    };
    const Case cases[] = {
        {7, nullptr, " 7 "},
        {-7, nullptr, "-7 "},
        {0, nullptr, " 0 "},
        {5, "###", "  5"},
        {20, "###", " 20"},
        {1234, "###", "%1234"},
        {640, "#####k ram", "  640k ram"},
    };
    for (const Case& c : cases) {
        Fixture f;
        console::locate(f.con, 1, 1);
        if (c.pattern) {
            console::printUsing(f.con, c.pattern, c.n);
        } else {
            console::printNumber(f.con, static_cast<std::int16_t>(c.n));
        }
        std::string got;
        // Reads up to the cursor, not to the last visible character, so that trailing blanks are
        // compared too.
        for (int col = 1; col < f.con.screen.col; ++col) {
            got += static_cast<char>(f.con.screen.at(1, col).ch);
        }
        EXPECT_EQ(got, c.want) << c.n;
    }
}

// The number is printed as " 5 " and moves down whole, taking columns 1 to 3 of row 3.
TEST(Screen, NumberItemFollowsTheFitRule) {
    Fixture f;
    console::locate(f.con, 2, 79);
    console::printNumber(f.con, 5);  // three characters, two columns left
    EXPECT_EQ(f.con.screen.row, 3);
    EXPECT_EQ(f.con.screen.col, 4);
}

// The results follow (80 - length) / 2 with halves going to the even neighbour: 25 gives 27.5 and
// so 28, while 39 gives 20.5 and so 20. A huge length must stay below 1 and not wrap round to a
// valid column.
TEST(Screen, CentreColumnRoundsHalfToEven) {
    EXPECT_EQ(console::centreColumn(78), 1);
    EXPECT_EQ(console::centreColumn(25), 28);
    EXPECT_EQ(console::centreColumn(10), 35);
    EXPECT_EQ(console::centreColumn(39), 20);
    EXPECT_EQ(console::centreColumn(79), 0);
    EXPECT_LT(console::centreColumn(5'000'000), 1);
}

TEST(Screen, PositioningOffTheScreenIsIllegal) {
    Fixture f;
    // Each pair is one step outside rows 1 to 25 or columns 1 to 80. Column 81 can result from
    // printing but cannot be asked for.
    for (auto [row, col] : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}}) {
        try {
            console::locate(f.con, row, col);
            ADD_FAILURE() << row << "," << col;
        } catch (const console::Failure& failure) {
            EXPECT_EQ(failure.message, "Illegal function call");
        }
    }
    // For 79 characters the centre column is 0, which is off the screen, so centring fails as
    // well.
    EXPECT_THROW(console::centreLine(f.con, 3, std::string(79, 'x'), End::Stay), console::Failure);
}

TEST(Screen, ControlCodesActOrShowAsGlyphs) {
    Fixture f;
    console::locate(f.con, 1, 1);
    // 24..27 are arrows, shown; 7 rings; 9 tabs to column 9; 13 ends the line; 10 and 12 do
    // nothing.
    console::putText(f.con, std::string("\x18\x1a\x07\x09x\x0ay\x0c\rz"));
    EXPECT_EQ(f.con.screen.at(1, 1).ch, 24);
    EXPECT_EQ(f.con.screen.at(1, 2).ch, 26);
    EXPECT_EQ(f.con.screen.at(1, 9).ch, 'x');
    // Next to x, which shows that code 10 between them neither took a cell nor moved the cursor.
    EXPECT_EQ(f.con.screen.at(1, 10).ch, 'y');
    EXPECT_EQ(f.con.screen.at(2, 1).ch, 'z');
    EXPECT_EQ(f.machine.bells, 1);
}

// Six characters fill row 1 and the seventh wraps; print would have moved all ten to row 2.
TEST(Screen, PutTextHasNoFitRule) {
    Fixture f;
    console::locate(f.con, 1, 75);
    console::putText(f.con, "abcdefghij");
    EXPECT_EQ(f.con.screen.at(1, 75).ch, 'a');
    EXPECT_EQ(f.con.screen.at(2, 1).ch, 'g');
}

TEST(Screen, LabelLineIsLaidOverRow25Only) {
    Fixture f;
    console::locate(f.con, 25, 1);
    console::print(f.con, "under");
    console::setLabelLine(f.con, true);
    // The labels go into the composed frame and not into the screen's cells, which is why "under"
    // reappears once they are switched off.
    const platform::Frame shown = console::composeFrame(f.con);
    EXPECT_EQ(shown.at(25, 1).ch, '1');
    EXPECT_EQ(f.con.screen.at(25, 1).ch, 'u');  // the screen itself keeps its row
    console::setLabelLine(f.con, false);
    EXPECT_EQ(console::composeFrame(f.con).at(25, 1).ch, 'u');
}

}  // namespace

namespace {

// A screen where every cell differs, so that any shift or missed cell shows.
void fillDistinct(console::Console& con) {
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            // Codes run from 33 to 232, so no cell starts as a blank. One column changes the sum
            // by 1 and one row by 81, so a cell shifted by one place either way shows another
            // character.
            con.screen.at(row, col) =
                platform::Cell{static_cast<std::uint8_t>(33 + (row * 81 + col) % 200),
                               platform::Colour{static_cast<std::uint8_t>(row % 16),
                                                static_cast<std::uint8_t>(col % 8)}};
        }
    }
    con.screen.colour = platform::Colour{14, 1};
}

// Texts of a given length: plain characters only; with a line end every 37 characters; with
// tabs, bells, the controls that do nothing, and the low codes that show as characters.
std::string sampleText(std::size_t length, int kind) {
    std::string text(length, ' ');
    for (std::size_t i = 0; i < length; ++i) {
        // Runs through the 58 codes from 'A' to 'z' before repeating. As 58 does not divide 80,
        // neighbouring rows of plain text differ.
        char c = static_cast<char>('A' + (i * 7) % 58);
        if (kind == 1 && i % 37 == 36) {
            c = '\r';
        } else if (kind == 2) {
            // The first match wins. The periods are primes, so the controls drift against each
            // other and against the rows. One of them is a NUL, at index 38 for example, so the
            // text has to be passed with its length and not as a C string.
            if (i % 53 == 17)
                c = '\t';
            else if (i % 101 == 50)
                c = '\a';
            else if (i % 29 == 3)
                c = "\n\f\x1e\x1f\v"[i % 5];
            else if (i % 31 == 7)
                c = "\x01\x1b\x00\x08"[i % 4];
        }
        text[i] = c;
    }
    return text;
}

}  // namespace

TEST(Screen, PrintingByRowsLeavesTheScreenAsPrintingCellByCell) {
    // Lengths around one row, a screen and two screens, from places near the screen's edges
    // (column 81 is a full row waiting for its next character).
    std::vector<std::size_t> lengths;
    for (std::size_t base : {0, 80, 160, 23 * 80, 24 * 80, 25 * 80, 26 * 80, 48 * 80, 49 * 80}) {
        for (std::size_t d = 0; d <= 4; ++d) {
            // Gives the lengths from two below to two above each base; the test keeps base 0 from
            // running below zero in an unsigned type.
            if (base + d >= 2)
                lengths.push_back(base + d - 2);
        }
    }
    lengths.push_back(100'003);
    const std::pair<int, int> starts[] = {{1, 1},   {1, 81},  {10, 10}, {12, 81}, {23, 80}, {24, 1},
                                          {24, 80}, {24, 81}, {25, 1},  {25, 40}, {25, 81}};
    for (int kind = 0; kind < 3; ++kind) {
        for (std::size_t length : lengths) {
            const std::string text = sampleText(length, kind);
            for (auto [row, col] : starts) {
                for (bool viaPrint : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << "kind " << kind << " length " << length << " from " << row
                                 << "," << col << (viaPrint ? " print" : " putText"));
                    platform::FakePlatform plainMachine, fastMachine;
                    console::Console plain(plainMachine), fast(fastMachine);
                    for (console::Console* con : {&plain, &fast}) {
                        fillDistinct(*con);
                        // Set directly because locate refuses column 81, which some of the starts
                        // need.
                        con->screen.row = row;
                        con->screen.col = col;
                    }
                    if (viaPrint) {
                        // print = the fit rule, the text, a line end.
                        if (col != 1 && length > static_cast<std::size_t>(81 - col)) {
                            console::lineEnd(plain);
                        }
                        console::putTextCellByCell(plain, text);
                        console::lineEnd(plain);
                        console::print(fast, text, End::Line);
                    } else {
                        console::putTextCellByCell(plain, text);
                        console::putText(fast, text);
                    }
                    // ASSERT stops at the first difference; otherwise one early slip could report
                    // thousands of cells.
                    ASSERT_EQ(fast.screen.row, plain.screen.row);
                    ASSERT_EQ(fast.screen.col, plain.screen.col);
                    ASSERT_EQ(fastMachine.bells, plainMachine.bells);
                    for (int r = 1; r <= 25; ++r) {
                        for (int c = 1; c <= 80; ++c) {
                            ASSERT_EQ(fast.screen.at(r, c), plain.screen.at(r, c))
                                << "cell " << r << "," << c;
                        }
                    }
                    // Printing must leave the current colour as it was set.
                    ASSERT_EQ(fast.screen.colour, plain.screen.colour);
                }
            }
        }
    }
}
