/*
 * Checks the byte strings a terminal renderer produces for 25 by 80 text frames, comparing them
 * exactly or by parts with the expected control sequences. The renderer remembers what it last
 * sent: a first render, or one after invalidate, paints the whole screen, and later ones send only
 * differences. Tests of differences therefore render a baseline frame first and then alter it. The
 * helpers build frames and split the output into shown text and control sequences. Further tests
 * cover the options derived from the environment strings and the notice drawn for a given window
 * size.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "platform/posix/vt_render.hpp"

namespace {

using platform::Colour;
using platform::CursorShape;
using platform::Frame;
using platform::posix::RenderOptions;
using platform::posix::VtRenderer;

Frame blueFrame() {
    Frame frame;
    for (auto& cell : frame.cells) {
        cell = platform::Cell{' ', Colour{15, 1}};
    }
    return frame;
}

// Rows and columns count from 1, and nothing wraps here, so the text has to fit in the row:
// "bottom" put at column 70 ends at column 75.
void put(Frame& frame, int row, int col, std::string_view text, Colour colour) {
    for (char c : text) {
        frame.at(row, col++) = platform::Cell{static_cast<std::uint8_t>(c), colour};
    }
}

// Each search resumes one character after the last hit, so overlapping matches count too. Counting
// "H" as a number of cursor moves works only while the drawn text has no capital H.
std::size_t count(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    for (auto pos = text.find(what); pos != std::string_view::npos; pos = text.find(what, pos + 1)) {
        ++n;
    }
    return n;
}

// The control sequences of the output taken out: what the terminal shows as characters.
std::string shownText(std::string_view out) {
    std::string text;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] != '\x1b') {
            text += out[i];
            continue;
        }
        EXPECT_EQ(out[i + 1], '[') << "only CSI sequences are sent";
        // The '[' has to be skipped before the scan, because it is 0x5B and would itself pass as a
        // final byte. The scan stops on the real final byte and the for loop steps over it: in ESC
        // [1;1HZ it stops at H, and Z is the next character kept.
        i += 2;
        while (i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7E)) {
            ++i;
        }
    }
    return text;
}

// Counts colour sequences by their final byte. Looking for a plain 'm' would also count letters in
// the drawn text, such as those in "memory".
std::size_t sgrCount(std::string_view out) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
        if (out[i] == '\x1b' && out[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < out.size() && !(out[end] >= 0x40 && out[end] <= 0x7E)) {
                ++end;
            }
            n += end < out.size() && out[end] == 'm';
        }
    }
    return n;
}

TEST(Renderer, FirstFrameClearsAndDrawsEveryRow) {
    VtRenderer renderer(RenderOptions{});
    Frame frame = blueFrame();
    put(frame, 1, 1, "top", Colour{14, 1});
    put(frame, 25, 70, "bottom", Colour{14, 1});
    const std::string out = renderer.render(frame);
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(count(out, "H"), 26u);  // home before the clear, then each row placed
    // 25 rows of 80 cells, so no line breaks or padding are sent between rows.
    EXPECT_EQ(shownText(out).size(), 2000u);
    EXPECT_NE(out.find("\x1b[25;1H"), std::string::npos);
    EXPECT_NE(out.find("bottom"), std::string::npos);

    EXPECT_EQ(renderer.render(frame), "") << "an unchanged frame costs nothing";
    renderer.invalidate();
    EXPECT_NE(renderer.render(frame).find("\x1b[2J"), std::string::npos);
}

TEST(Renderer, OnlyChangedRunsAreRewritten) {
    VtRenderer renderer(RenderOptions{});
    Frame frame = blueFrame();
    renderer.render(frame);

    frame.at(10, 40).ch = 'X';
    // No colour sequence is expected, since the colour left over from the first render is the one
    // this cell has.
    EXPECT_EQ(renderer.render(frame), "\x1b[10;40HX");

    // Changes a few cells apart are one run; far apart they are two.
    frame.at(3, 10).ch = 'a';
    frame.at(3, 13).ch = 'b';
    frame.at(3, 60).ch = 'c';
    // The two unchanged blanks between columns 10 and 13 are sent again: they take 2 bytes, while
    // a new move to column 13 would take 7.
    EXPECT_EQ(renderer.render(frame), "\x1b[3;10Ha  b\x1b[3;60Hc");
}

TEST(Renderer, HighlightMoveIsCheapAndSetsEachColourOnce) {
    constexpr std::string_view first = " 1 Standard configuration         ";
    constexpr std::string_view second = " 2 Games with expanded memory     ";
    VtRenderer renderer(RenderOptions{});
    Frame frame = blueFrame();
    put(frame, 6, 5, first, Colour{15, 1});
    put(frame, 7, 5, second, Colour{0, 7});
    renderer.render(frame);

    // The highlight moves up a row.
    put(frame, 6, 5, first, Colour{0, 7});
    put(frame, 7, 5, second, Colour{15, 1});
    const std::string out = renderer.render(frame);
    EXPECT_LT(out.size(), 150u);
    EXPECT_EQ(sgrCount(out), 2u);  // one per run
    EXPECT_EQ(count(out, "H"), 2u);
    // The trailing blanks of both texts must be sent as well, because their background changed
    // along with the letters.
    EXPECT_EQ(shownText(out), std::string(first) + std::string(second));
}

// The sgr text holds the parameters expected between "ESC [" and "m" when one cell changes from 7
// on 0 to the given colour.
struct ColourCase {
    Colour colour;
    bool truecolor;
    std::string_view sgr;
};

// GoogleTest finds this by its name and signature and uses it to describe a failing case, for
// example "31 on 1". The int casts make the colours print as numbers.
void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << int(c.colour.fg) << " on " << int(c.colour.bg) << (c.truecolor ? " truecolor" : "");
}

class Colours : public testing::TestWithParam<ColourCase> {};

TEST_P(Colours, MapPcColoursToTheTerminal) {
    RenderOptions options;
    options.truecolor = GetParam().truecolor;
    VtRenderer renderer(options);
    Frame frame;  // 7 on 0 everywhere
    renderer.render(frame);
    frame.at(1, 1).colour = GetParam().colour;
    EXPECT_EQ(renderer.render(frame), "\x1b[1;1H\x1b[" + std::string(GetParam().sgr) + "m ");
}

// A half that stays as in the baseline is left out, so {7, 4} gives only "41" and {4, 0} only
// "31". PC and ANSI numbers swap the red and blue bits: 14 is 8 + 6, 6 becomes 3, and the bright
// range starting at 90 gives 93. A foreground of 31 is 16 for blinking plus 15, hence "5;97".
INSTANTIATE_TEST_SUITE_P(
    Table, Colours,
    testing::Values(ColourCase{{1, 0}, false, "34"},       // PC blue is ANSI 4
                    ColourCase{{4, 0}, false, "31"},       // PC red is ANSI 1
                    ColourCase{{6, 0}, false, "33"},       // brown
                    ColourCase{{3, 0}, false, "36"},       // cyan
                    ColourCase{{14, 1}, false, "93;44"},   // yellow on blue
                    ColourCase{{8, 7}, false, "90;47"},    // dark grey on light grey
                    ColourCase{{31, 1}, false, "5;97;44"},  // bright white blinking
                    ColourCase{{7, 4}, false, "41"},
                    ColourCase{{6, 0}, true, "38;2;170;85;0"},
                    ColourCase{{15, 1}, true, "38;2;255;255;255;48;2;0;0;170"}));

TEST(Renderer, BlinkIsSwitchedOffAgain) {
    VtRenderer renderer(RenderOptions{});
    Frame frame;
    frame.at(1, 1).colour = Colour{31, 1};
    frame.at(1, 2).colour = Colour{15, 1};
    const std::string out = renderer.render(frame);
    // The first cell sets everything after a reset (0). The second differs only in blinking, so 25
    // alone is sent and 97;44 stay in force.
    EXPECT_NE(out.find("\x1b[0;5;97;44m \x1b[25m "), std::string::npos);
}

TEST(Renderer, NoCellByteReachesTheTerminalRaw) {
    for (bool utf8 : {true, false}) {
        VtRenderer renderer(RenderOptions{utf8, false, true});
        Frame frame;
        for (int code = 0; code < 256; ++code) {
            frame.cells[static_cast<std::size_t>(code)].ch = static_cast<std::uint8_t>(code);
        }
        const std::string text = shownText(renderer.render(frame));
        std::size_t characters = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            // An escape byte sent raw from cell 27 would not reach this check: shownText would
            // take it for the start of a sequence and fail on the missing '['.
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "byte " << int(byte) << " at " << i;
            if (!utf8) {
                EXPECT_LT(byte, 0x80);
            }
            // UTF-8: C1 controls would be U+0080..U+009F, written C2 80..C2 9F.
            if (byte == 0xC2) {
                EXPECT_GE(static_cast<unsigned char>(text[i + 1]), 0xA0);
            }
            // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a three-byte
            // character counts once. The total of 2000 shows that each cell still gives one
            // character.
            characters += (byte & 0xC0) != 0x80;
        }
        EXPECT_EQ(characters, 2000u) << "utf8 " << utf8;
    }
}

TEST(Renderer, AsciiStandInsWithoutUtf8) {
    VtRenderer renderer(RenderOptions{false, false, true});
    Frame frame;
    const std::uint8_t codes[] = {201, 205, 187, 186, 196, 24, 25, 26, 27, 251, 130, 219};
    for (int i = 0; i < 12; ++i) {
        frame.at(1, i + 1).ch = codes[i];
    }
    EXPECT_EQ(shownText(renderer.render(frame)).substr(0, 12), "+=+|-^v><ve#");
}

TEST(Renderer, CursorShownWhereTheFrameHasIt) {
    VtRenderer renderer(RenderOptions{});
    Frame frame;
    renderer.render(frame);  // hidden
    frame.cursor = CursorShape::Underline;
    frame.cursorRow = 24;
    frame.cursorCol = 81;  // a filled row shows the cursor on its last column
    EXPECT_EQ(renderer.render(frame), "\x1b[24;80H\x1b[3 q\x1b[?25h");
    frame.cursor = CursorShape::Block;
    frame.cursorCol = 5;
    // The cursor is already visible, so only its position and shape are sent.
    EXPECT_EQ(renderer.render(frame), "\x1b[24;5H\x1b[1 q");
    // A change while the cursor is shown hides it during the drawing and puts it back.
    frame.at(1, 1).ch = 'Z';
    // Drawing Z moves the terminal's cursor, so its position has to be sent again although the
    // frame's did not change. The shape is still the block and is not repeated.
    EXPECT_EQ(renderer.render(frame), "\x1b[?25l\x1b[1;1HZ\x1b[24;5H\x1b[?25h");
    frame.cursor = CursorShape::Hidden;
    EXPECT_EQ(renderer.render(frame), "\x1b[?25l");
}

TEST(Renderer, NoCursorShapesForTheLinuxConsole) {
    VtRenderer renderer(platform::posix::renderOptionsFor("C.UTF-8", "", "linux"));
    Frame frame;
    frame.cursor = CursorShape::Underline;
    // The frame is otherwise blank, so " q" could come only from a cursor shape sequence.
    EXPECT_EQ(renderer.render(frame).find(" q"), std::string::npos);
}

// The arguments are the locale, COLORTERM and TERM values. Both spellings of UTF-8 count, an empty
// locale does not, and a 256-colour TERM alone does not turn on truecolor.
TEST(RenderOptions, FollowTheLocaleAndColorterm) {
    using platform::posix::renderOptionsFor;
    EXPECT_TRUE(renderOptionsFor("C.UTF-8", "", "xterm").utf8);
    EXPECT_TRUE(renderOptionsFor("en_US.utf8", "", "xterm").utf8);
    EXPECT_FALSE(renderOptionsFor("C", "", "xterm").utf8);
    EXPECT_FALSE(renderOptionsFor("", "", "xterm").utf8);
    EXPECT_TRUE(renderOptionsFor("C", "truecolor", "xterm").truecolor);
    EXPECT_TRUE(renderOptionsFor("C", "24bit", "xterm").truecolor);
    EXPECT_FALSE(renderOptionsFor("C", "", "xterm-256color").truecolor);
    EXPECT_TRUE(renderOptionsFor("C", "", "xterm").cursorShapes);
}

TEST(Notice, FitsTheWindowItIsShownIn) {
    for (auto [rows, cols] : {std::pair{24, 80}, std::pair{10, 20}, std::pair{3, 12}, std::pair{1, 4}}) {
        const std::string out = platform::posix::renderNotice(rows, cols);
        // Each line of the notice is placed in column 1 and runs to the next sequence.
        int lines = 0;
        for (auto pos = out.find(";1H"); pos != std::string::npos; pos = out.find(";1H", pos + 1)) {
            const auto end = out.find('\x1b', pos);
            // The 3 takes off the ";1H" at pos. For ESC [2;1Habc followed by another sequence, end
            // - pos is 6 and the width is 3.
            const auto width = (end == std::string::npos ? out.size() : end) - pos - 3;
            EXPECT_LE(width, static_cast<std::size_t>(cols)) << rows << "x" << cols;
            ++lines;
        }
        EXPECT_GE(lines, 1);
        EXPECT_LE(lines, rows) << rows << "x" << cols;
    }
    // A window of 24 rows is one short of the 25 a frame has, and the notice names the size
    // needed.
    EXPECT_NE(shownText(platform::posix::renderNotice(24, 80)).find("80 x 25"), std::string::npos);
}

}  // namespace
