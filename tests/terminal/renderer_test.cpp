#include "terminal/renderer.hpp"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/vt_screen.hpp"

namespace {

using platform::Cell;
using platform::Colour;
using platform::CursorShape;
using platform::Frame;
using terminal::TerminalCaps;
using terminal::VtRenderer;
using testing_support::expectShows;
using testing_support::filled;
using testing_support::put;
using testing_support::Screen;
using testing_support::session;

// Capability sets as terminfo gives them (padding taken off).
TerminalCaps fullCaps() {
    return TerminalCaps{};
}

TerminalCaps eightColourCaps() {  // xterm, linux
    TerminalCaps caps;
    caps.colours = 8;
    caps.attributesOff = false;
    return caps;
}

TerminalCaps vt100Caps() {  // no colour, no ech, no bce, no hpa/vpa, no cursor visibility
    TerminalCaps caps;
    caps.colours = 0;
    caps.attributesOff = false;
    caps.bce = false;
    caps.ech.clear();
    caps.hpa.clear();
    caps.vpa.clear();
    caps.civis.clear();
    caps.cnorm.clear();
    caps.shape.clear();
    caps.home.clear();
    caps.clear = "\x1b[H\x1b[J";
    return caps;
}

TerminalCaps bareCaps() {  // cursor addressing and little else: no clear, no erases, no moves
    TerminalCaps caps = vt100Caps();
    caps.clear.clear();
    caps.el.clear();
    for (std::string* move : {&caps.cuf1, &caps.cub1, &caps.cuu1, &caps.cud1, &caps.cuf, &caps.cub,
                              &caps.cuu, &caps.cud, &caps.cr}) {
        move->clear();
    }
    caps.bold = caps.blink = caps.reverse = caps.sgr = false;
    return caps;
}

TerminalCaps linuxCaps() {
    TerminalCaps caps = eightColourCaps();
    caps.shape.clear();
    caps.civis = "\x1b[?25l\x1b[?1c";
    caps.cnorm = "\x1b[?25h\x1b[?0c";
    caps.cvvis = "\x1b[?25h\x1b[?8c";
    return caps;
}

std::size_t count(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    for (auto pos = text.find(what); pos != std::string_view::npos;
         pos = text.find(what, pos + 1)) {
        ++n;
    }
    return n;
}

struct CapsCase {
    const char* name;
    TerminalCaps caps;
};

void PrintTo(const CapsCase& c, std::ostream* os) {
    *os << c.name;
}

class EveryTerminal : public testing::TestWithParam<CapsCase> {};

TEST_P(EveryTerminal, ShowsEachFrameWithItsOwnSequencesOnly) {
    const TerminalCaps& caps = GetParam().caps;
    for (const std::pair<int, int>& size : {std::pair{25, 80}, std::pair{40, 132}}) {
        VtRenderer renderer(caps);
        renderer.setSize(size.first, size.second);
        Screen screen;
        int step = 0;
        for (const Frame& frame : session()) {
            screen.feed(renderer.render(frame));
            expectShows(screen, frame, caps,
                        std::string(GetParam().name) + " frame " + std::to_string(step++) + " in " +
                            std::to_string(size.second) + " columns");
        }
        for (const std::string& seq : screen.sequences) {
            const std::string_view s(seq);
            if (caps.colours < 16 && s.ends_with("m")) {
                EXPECT_EQ(s.find("[9"), std::string_view::npos) << seq;  // no bright 90-97
                EXPECT_EQ(s.find(";9"), std::string_view::npos) << seq;
                EXPECT_FALSE(s.ends_with("m") && (s.find("22") != s.npos || s.find("25") != s.npos))
                    << seq;
            }
            if (caps.colours == 0) {
                EXPECT_FALSE(s.ends_with("m") &&
                             (s.find(";3") != s.npos || s.find(";4") != s.npos ||
                              s.find("[3") != s.npos || s.find("[4") != s.npos))
                    << seq;
            }
            if (caps.ech.empty()) {
                EXPECT_FALSE(s.ends_with("X")) << seq;
            }
            if (caps.civis.empty()) {
                EXPECT_EQ(s.find("?25"), std::string_view::npos) << seq;
            }
            if (caps.hpa.empty()) {
                EXPECT_FALSE(s.ends_with("G") || s.ends_with("d")) << seq;
            }
            if (size.second != 80) {
                EXPECT_FALSE(s.ends_with("K"))
                    << "an erase to the edge of a wider terminal: " << seq;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Caps, EveryTerminal,
                         testing::Values(CapsCase{"full", fullCaps()},
                                         CapsCase{"eight", eightColourCaps()},
                                         CapsCase{"vt100", vt100Caps()},
                                         CapsCase{"linux", linuxCaps()},
                                         CapsCase{"bare", bareCaps()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Renderer, UnchangedFramesAndBlanksThatOnlyChangeForegroundCostNothing) {
    VtRenderer renderer(fullCaps());
    renderer.setSize(25, 80);
    Frame frame = filled(Colour{1, 1});
    put(frame, 3, 3, "text", Colour{14, 1});
    EXPECT_NE(renderer.render(frame), "");
    EXPECT_EQ(renderer.render(frame), "");
    for (auto& cell : frame.cells) {
        if (cell.ch == ' ') {
            cell.colour.fg = 31;  // blinking white blanks on the same blue
        }
    }
    EXPECT_EQ(renderer.render(frame), "");
}

TEST(Renderer, FirstScreenClearsInItsBackgroundAndSkipsTheBlanks) {
    VtRenderer renderer(fullCaps());
    renderer.setSize(25, 80);
    Frame frame = filled(Colour{1, 1});
    put(frame, 12, 30, "middle", Colour{14, 1});
    const std::string out = renderer.render(frame);
    EXPECT_EQ(out.find("\x1b[?25l\x1b[0;44m\x1b[H\x1b[2J"), 0u) << out;
    EXPECT_LT(out.size(), 160u) << "blanks are left to the clear, but for each row's last cell";
    // A wider terminal: cleared in its own colours, the blue erased cell by cell, never to
    // the edge.
    VtRenderer wide(fullCaps());
    wide.setSize(50, 132);
    const std::string all = wide.render(frame);
    EXPECT_NE(all.find("\x1b[0m\x1b[H\x1b[2J"), std::string::npos);
    EXPECT_EQ(all.find("\x1b[K"), std::string::npos);
    EXPECT_EQ(count(all, "X"), 25u + 1u) << all;  // each row, and the row with the text twice
}

TEST(Renderer, ChangesGoOutWithTheShortestMoves) {
    VtRenderer renderer(fullCaps());
    renderer.setSize(25, 80);
    Frame frame = filled(Colour{1, 1});
    renderer.render(frame);
    frame.at(10, 40) = Cell{'X', Colour{14, 1}};
    EXPECT_EQ(renderer.render(frame), "\x1b[10;40H\x1b[93mX");
    frame.at(10, 42) = Cell{'Y', Colour{14, 1}};  // the cell between is rewritten
    EXPECT_EQ(renderer.render(frame), " Y");
    frame.at(11, 42) = Cell{'Z', Colour{14, 1}};  // the next row, just below the last cell
    EXPECT_EQ(renderer.render(frame), "\n\bZ");
    frame.at(11, 70) = Cell{'W', Colour{14, 1}};
    EXPECT_EQ(renderer.render(frame), "\x1b[27CW");
    frame.at(3, 1) = Cell{'V', Colour{14, 1}};
    EXPECT_EQ(renderer.render(frame), "\x1b[8A\rV");  // shorter than \x1b[3;1H
}

TEST(Renderer, HighlightMoveIsCheap) {
    VtRenderer renderer(fullCaps());
    renderer.setSize(25, 80);
    std::vector<Frame> frames = session();
    renderer.render(frames[0]);
    const std::string out = renderer.render(frames[1]);
    EXPECT_LT(out.size(), 90u) << out;
    // The colour of each entry set once; the blanks between the blinking words are passed
    // over, not written with blinking switched off and on around each.
    EXPECT_EQ(count(out, "96"), 1u) << out;
    EXPECT_EQ(count(out, "97"), 1u) << out;
    EXPECT_EQ(count(out, "25m"), 0u) << out;
}

TEST(Renderer, HighlightWithoutColoursSetsReverseOnce) {
    // The highlighted entry in reverse: its blanks and the text's glyphs in reverse first,
    // then the text in bold, blinking reverse, rather than SGR 0 and reverse after each word.
    Frame menu = filled(Colour{1, 1});
    put(menu, 11, 5, "  2)   Games: max free memory", Colour{11, 1});
    Frame moved = menu;
    put(moved, 11, 5, "  2)   Games: max free memory", Colour{31, 1});
    const TerminalCaps caps = vt100Caps();
    VtRenderer renderer(caps);
    renderer.setSize(25, 80);
    Screen screen;
    screen.caps = &caps;
    screen.feed(renderer.render(menu));
    const std::string out = renderer.render(moved);
    screen.feed(out);
    expectShows(screen, moved, caps, "highlighted");
    EXPECT_EQ(count(out, "\x1b[0;7m"), 1u) << out;
    EXPECT_LT(out.size(), 90u) << out;  // word by word: 96
}

TEST(Renderer, AScreenOfReverseBlanksIsClearedNotWritten) {
    // A light grey screen without a character on it, on a terminal without colours (reverse
    // blanks, which no erase makes), and back: no more than the screen drawn afresh.
    const Frame menu = session()[0];
    VtRenderer renderer(vt100Caps());
    renderer.setSize(25, 80);
    renderer.render(menu);
    Screen screen;
    const std::string grey = renderer.render(filled(Colour{0, 7}));
    screen.feed(grey);
    EXPECT_LT(grey.size(), 120u) << grey;
    EXPECT_NE(grey.find(vt100Caps().clear), std::string::npos);
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(screen.at(row, 40).glyph, " ");
        EXPECT_FALSE(screen.at(row, 40).pen.reverse);
    }
    const std::string back = renderer.render(menu);
    VtRenderer fresh(vt100Caps());
    fresh.setSize(25, 80);
    EXPECT_LE(grey.size() + back.size(), fresh.render(menu).size());
    // With a character on it, the screen is shown as it is.
    Frame marked = filled(Colour{0, 7});
    marked.at(1, 1) = Cell{'x', Colour{0, 7}};
    EXPECT_GT(renderer.render(marked).size(), 2000u);
}

struct ColourCase {
    Colour colour;
    int colours;
    bool truecolor;
    std::string_view sgr;
};

void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << int(c.colour.fg) << " on " << int(c.colour.bg) << " with " << c.colours
        << (c.truecolor ? " truecolor" : "");
}

class Colours : public testing::TestWithParam<ColourCase> {};

TEST_P(Colours, MapPcColoursToTheTerminal) {
    TerminalCaps caps;
    caps.colours = GetParam().colours;
    caps.truecolor = GetParam().truecolor;
    caps.attributesOff = GetParam().colours >= 16;
    VtRenderer renderer(caps);
    Frame frame;
    frame.at(1, 1).ch = 'x';
    frame.at(1, 1).colour = GetParam().colour;
    const std::string out = renderer.render(frame);
    EXPECT_NE(out.find("\x1b[" + std::string(GetParam().sgr) + "mx"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Colours,
    testing::Values(ColourCase{{1, 0}, 256, false, "34;40"},     // PC blue is ANSI 4
                    ColourCase{{4, 0}, 256, false, "31;40"},     // PC red is ANSI 1
                    ColourCase{{6, 0}, 256, false, "33;40"},     // brown
                    ColourCase{{14, 1}, 256, false, "93;44"},    // yellow on blue
                    ColourCase{{31, 1}, 256, false, "5;97;44"},  // bright white blinking
                    ColourCase{{14, 1}, 8, false, "1;33;44"},  // bright as bold on the base colour
                    ColourCase{{31, 1}, 8, false, "1;5;37;44"},
                    ColourCase{{8, 7}, 8, false, "1;30;47"},
                    ColourCase{{14, 1}, 0, false, "1"},      // intensity as bold
                    ColourCase{{31, 1}, 0, false, "1;5;7"},  // the highlight: reverse too
                    ColourCase{{0, 7}, 0, false, "7"},       // a light background in reverse
                    ColourCase{{6, 0}, 256, true, "38;2;170;85;0;48;2;0;0;0"}));

TEST(Renderer, AttributesGoOffTheWayTheTerminalCan) {
    Frame frame;
    put(frame, 1, 1, "ab", Colour{31, 1});
    frame.at(1, 2).colour = Colour{15, 1};
    VtRenderer full(fullCaps());
    EXPECT_NE(full.render(frame).find("\x1b[5;97;44ma\x1b[25mb"), std::string::npos);
    VtRenderer eight(eightColourCaps());
    EXPECT_NE(eight.render(frame).find("\x1b[1;5;37;44ma\x1b[0;1;37;44mb"), std::string::npos);
    // Without colours, from the blinking highlight to a reverse blank: SGR 0 and reverse
    // again is shorter than switching bold and blinking off one by one.
    TerminalCaps mono = fullCaps();
    mono.colours = 0;
    frame.at(1, 2) = Cell{' ', Colour{31, 1}};
    VtRenderer monochrome(mono);
    EXPECT_NE(monochrome.render(frame).find("\x1b[1;5;7ma\x1b[0;7m "), std::string::npos);
}

TEST(Renderer, BlanksNoEraseColoursAreRepeatedWhereTheTerminalCan) {
    // Without bce the clear leaves the terminal's own colours: the blue is written, a row's
    // blanks as one blank repeated (REP) where the entry has rep.
    TerminalCaps caps = eightColourCaps();
    caps.bce = false;
    caps.rep = "%p1%c\x1b[%p2%{1}%-%db";
    Frame frame = filled(Colour{1, 1});
    put(frame, 3, 3, "text", Colour{14, 1});
    VtRenderer renderer(caps);
    renderer.setSize(25, 80);
    Screen screen;
    screen.caps = &caps;
    const std::string out = renderer.render(frame);
    screen.feed(out);
    expectShows(screen, frame, caps, "blue without bce");
    EXPECT_NE(out.find(" \x1b[78b"), std::string::npos) << out;
    EXPECT_LT(out.size(), 400u) << out;
}

TEST(Renderer, ABlankAfterAResetTakesTheUsualTextColour) {
    // Bold green text, then a blank that needs the bold off (SGR 0 on an eight-colour
    // terminal): its foreground cannot be seen, so it takes the cyan most text has, and the
    // next change in cyan needs only the bold again.
    Frame frame = filled(Colour{1, 1});
    put(frame, 3, 3, "cyan text in the usual colour", Colour{11, 1});
    put(frame, 25, 1, "green", Colour{10, 1});
    VtRenderer renderer(eightColourCaps());
    renderer.setSize(25, 80);
    const std::string first = renderer.render(frame);
    EXPECT_NE(first.find("green\x1b[74C\x1b[0;36;44m "), std::string::npos) << first;
    put(frame, 10, 10, "more", Colour{11, 1});
    EXPECT_EQ(renderer.render(frame), "\x1b[10;10H\x1b[1mmore");
}

TEST(Renderer, NoCellByteReachesTheTerminalRaw) {
    for (bool utf8 : {true, false}) {
        TerminalCaps caps;
        caps.utf8 = utf8;
        VtRenderer renderer(caps);
        Frame frame;
        for (int code = 0; code < 256; ++code) {
            frame.cells[static_cast<std::size_t>(code)].ch = static_cast<std::uint8_t>(code);
        }
        Screen screen;
        screen.feed(renderer.render(frame));
        for (int code = 0; code < 256; ++code) {
            const std::string& glyph = screen.at(code / 80 + 1, code % 80 + 1).glyph;
            const auto byte = static_cast<unsigned char>(glyph[0]);
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "code " << code;
            if (!utf8) {
                EXPECT_EQ(glyph.size(), 1u) << "code " << code;
                EXPECT_LT(byte, 0x80);
            } else if (byte == 0xC2) {
                EXPECT_GE(static_cast<unsigned char>(glyph[1]), 0xA0) << "no C1 control";
            }
        }
    }
}

TEST(Renderer, WithoutUtf8LinesAreDrawnInTheLineDrawingSet) {
    TerminalCaps caps = vt100Caps();
    caps.utf8 = false;
    caps.acsc = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
    caps.smacs = "\x0e";
    caps.rmacs = "\x0f";
    VtRenderer renderer(caps);
    Frame frame;
    put(frame, 1, 1, "\xc9\xcd\xbb|A\x18\xfb", Colour{7, 0});
    Screen screen;
    screen.feed(renderer.render(frame));
    EXPECT_EQ(screen.at(1, 1).glyph, "acs:l");
    EXPECT_EQ(screen.at(1, 2).glyph, "acs:q");
    EXPECT_EQ(screen.at(1, 3).glyph, "acs:k");
    EXPECT_EQ(screen.at(1, 4).glyph, "|");
    EXPECT_EQ(screen.at(1, 5).glyph, "A");
    EXPECT_EQ(screen.at(1, 6).glyph, "^");  // ASCII stand-ins for what the set lacks
    EXPECT_EQ(screen.at(1, 7).glyph, "v");
    // Without acsc, stand-ins only.
    caps.acsc.clear();
    VtRenderer plain(caps);
    Screen other;
    other.feed(plain.render(frame));
    EXPECT_EQ(other.at(1, 1).glyph, "+");
}

// BOOTMENU_FRAME=ascii: the frames' lines as + - | =, with the set or Unicode at hand; the
// other glyphs as before.
TEST(Renderer, AsciiFramesByChoice) {
    for (bool utf8 : {false, true}) {
        TerminalCaps caps = fullCaps();
        caps.utf8 = utf8;
        caps.acsc = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
        caps.smacs = "\x1b(0";
        caps.rmacs = "\x1b(B";
        caps.asciiFrame = true;
        VtRenderer renderer(caps);
        Frame frame;
        put(frame, 1, 1, "\xc9\xcd\xbb\xba\xc4\xb3\xc8\xd9\xfb", Colour{7, 0});
        const std::string out = renderer.render(frame);
        EXPECT_EQ(out.find("\x1b(0"), std::string::npos) << "no line-drawing set";
        Screen screen;
        screen.feed(out);
        std::string row;
        for (int col = 1; col <= 9; ++col) {
            row += screen.at(1, col).glyph;
        }
        EXPECT_EQ(row, utf8 ? "+=+|-|++\u221a" : "+=+|-|++v") << utf8;
    }
}

// kitty keeps its cursor past the last column when autowrap is off, where a step back lands
// one column short: after the last column the cursor goes to its place absolutely, and a line
// entry is drawn where it is on every terminal.
TEST(Renderer, CursorAfterTheLastColumnAsKittyKeepsIt) {
    const TerminalCaps caps = fullCaps();
    for (bool kitty : {false, true}) {
        const char* name = kitty ? "kitty" : "xterm";
        VtRenderer renderer(caps);
        renderer.setSize(25, 80);
        Screen screen;
        screen.caps = &caps;
        screen.pastEdge = kitty;
        screen.feed(renderer.enter());
        Frame frame = filled(Colour{7, 0});
        put(frame, 14, 1, std::string(80, 'x'), Colour{7, 0});
        frame.cursor = CursorShape::Underline;
        frame.cursorRow = 14;
        frame.cursorCol = 1;
        screen.feed(renderer.render(frame));
        // A letter typed at column 25 and the row's last cell changed: from the last column
        // the cursor goes back to 25 (a step back of 55 is as short as an absolute column).
        frame.at(14, 25).ch = 'J';
        frame.at(14, 80).ch = 'y';
        frame.cursorCol = 26;
        screen.feed(renderer.render(frame));
        expectShows(screen, frame, caps, name);
        EXPECT_EQ(screen.row * 100 + screen.col, 1426) << name;
        frame.at(14, 80).ch = 'z';
        frame.cursorCol = 78;  // two steps back would be shorter still
        screen.feed(renderer.render(frame));
        EXPECT_EQ(screen.row * 100 + screen.col, 1478) << name;
        frame.at(14, 80).ch = 'x';
        frame.at(14, 79).ch = 'L';
        frame.cursorCol = 80;  // the last column itself: where the next character goes
        screen.feed(renderer.render(frame));
        expectShows(screen, frame, caps, name);
    }
}

TEST(Renderer, CursorShapes) {
    VtRenderer renderer(fullCaps());
    Frame frame;
    renderer.render(frame);
    frame.cursor = CursorShape::Underline;
    frame.cursorRow = 20;
    frame.cursorCol = 81;  // a row just filled: shown on the last column
    EXPECT_EQ(renderer.render(frame), "\x1b[5A\x1b[?25h\x1b[3 q");  // from the last cell drawn
    frame.cursor = CursorShape::Block;
    frame.cursorCol = 5;
    EXPECT_EQ(renderer.render(frame), "\x1b[5G\x1b[1 q");
    frame.cursor = CursorShape::Hidden;
    EXPECT_EQ(renderer.render(frame), "\x1b[?25l");

    // The Linux console: its own CSI ? N c forms from cnorm and cvvis, no DECSCUSR.
    VtRenderer console(linuxCaps());
    Frame shown;
    console.render(shown);
    shown.cursor = CursorShape::Block;
    std::string out = console.render(shown);
    EXPECT_NE(out.find("\x1b[?25h\x1b[?8c"), std::string::npos) << out;
    shown.cursor = CursorShape::Underline;
    out = console.render(shown);
    EXPECT_EQ(out, "\x1b[?25h\x1b[?0c");
    EXPECT_EQ(out.find(" q"), std::string::npos);
}

TEST(Renderer, BeforeTheFirstClearFramesArePrintedBelowTheShellsOutput) {
    VtRenderer renderer(fullCaps());
    renderer.setSize(25, 80);
    Frame frame;
    frame.belowShell = true;
    put(frame, 2, 1, "File not found", Colour{7, 0});
    frame.cursorRow = 3;
    std::string out = renderer.render(frame);
    EXPECT_EQ(out, "\x1b[?25l\r\n\x1b[0mFile not found\r\n");
    put(frame, 4, 1, "Hit any key", Colour{7, 0});
    frame.cursorRow = 5;
    out = renderer.render(frame);
    EXPECT_EQ(out, "\r\nHit any key\r\n");
    // Nothing above is touched: no clear, no absolute position.
    EXPECT_EQ(renderer.leave(frame), "\x1b[0m\x1b[?25h\x1b[2 q\x1b[?7h\x1b[?1l\x1b>");
}

TEST(Notice, FitsTheWindowItIsShownIn) {
    for (int rows : {1, 3, 24}) {
        for (int cols : {10, 40, 79}) {
            const std::string out = terminal::renderNotice(fullCaps(), rows, cols);
            Screen screen;
            screen.feed(out);
            EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
            std::size_t longest = 0;
            std::size_t start = 0;
            for (std::size_t pos = out.find('H', 0); pos != std::string::npos;
                 pos = out.find('H', pos + 1)) {
                (void)start;
                const auto next = out.find('\x1b', pos);
                longest =
                    std::max(longest, (next == std::string::npos ? out.size() : next) - pos - 1);
            }
            EXPECT_LE(longest, static_cast<std::size_t>(cols)) << rows << "x" << cols;
        }
    }
    // At 80x24 the size on one row, how to leave on the next.
    Screen screen;
    screen.feed(terminal::renderNotice(fullCaps(), 24, 80));
    auto row = [&](int r) {
        std::string text;
        for (int c = 1; c <= 80; ++c) {
            text += screen.at(r, c).glyph;
        }
        return text;
    };
    EXPECT_TRUE(row(1).starts_with(
        "bootmenu needs a window of at least 80 x 25 characters; this one is 80 x 24."))
        << row(1);
    EXPECT_TRUE(row(2).starts_with("F1 or Esc quits. ")) << row(2);
    for (const char* key : {"f1", "esc", "ctrl+c"}) {
        EXPECT_TRUE(terminal::leavesAtTheNotice(*platform::keyFromName(key))) << key;
    }
    for (const char* key : {"f10", "q", "enter", "down"}) {
        EXPECT_FALSE(terminal::leavesAtTheNotice(*platform::keyFromName(key))) << key;
    }
}

}  // namespace

namespace {

// A terminal whose entry has Sync gets each full-screen redraw as one synchronized update.
TEST(Renderer, FullRedrawsAreSynchronizedWhereTheEntryHasSync) {
    TerminalCaps caps;
    caps.sync = "\x1b[?2026%?%p1%{1}%-%tl%eh%;";
    VtRenderer renderer(caps);
    renderer.setSize(25, 80);
    Frame frame = filled(Colour{15, 1});
    std::string out = renderer.render(frame);
    EXPECT_TRUE(out.starts_with("\x1b[?2026h")) << out;
    EXPECT_TRUE(out.ends_with("\x1b[?2026l")) << out;
    frame.at(3, 3).ch = 'x';
    out = renderer.render(frame);
    EXPECT_EQ(out.find("2026"), std::string::npos) << "a small change goes out as it is: " << out;
    EXPECT_EQ(VtRenderer(fullCaps()).render(frame).find("2026"), std::string::npos);
}

}  // namespace
