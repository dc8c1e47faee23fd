// The renderer on the real terminals' entries, as the system's terminfo database gives them.
#include "terminal/renderer.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/posix/terminfo.hpp"
#include "support/vt_screen.hpp"

namespace {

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

// The real terminals' entries (ncurses-base and ncurses-term), in a UTF-8 locale and not.
struct RealCase {
    const char* term;
    bool utf8;
};

void PrintTo(const RealCase& c, std::ostream* os) {
    *os << c.term << (c.utf8 ? " UTF-8" : " C");
}

class RealTerminal : public testing::TestWithParam<RealCase> {};

TEST_P(RealTerminal, EveryScreenAsTheTerminalShowsIt) {
    platform::posix::OutputWishes wishes;
    wishes.utf8 = GetParam().utf8;
    const auto found = platform::posix::readTerminfo(GetParam().term, wishes);
    ASSERT_TRUE(found);
    const TerminalCaps& caps = found->caps;
    VtRenderer renderer(caps);
    renderer.setSize(25, 80);
    Screen screen;
    screen.caps = &caps;
    screen.wraps = caps.autowrap;
    const std::string enter = renderer.enter();
    // Keypad transmit without the application keypad: the keypad stays numeric.
    EXPECT_EQ(enter, caps.rmam + terminal::numericKeypad(caps.smkx));
    EXPECT_EQ(enter.find("\x1b="), std::string::npos) << enter;
    screen.feed(enter);
    const std::vector<Frame> frames = session();
    int step = 0;
    for (const Frame& frame : frames) {
        screen.feed(renderer.render(frame));
        expectShows(screen, frame, caps,
                    std::string(GetParam().term) + " frame " + std::to_string(step++));
    }
    // Every way out gives keypad transmit back: after the last screen, and after a suspend
    // and the next screen.
    const std::string leave = renderer.leave(frames.back());
    EXPECT_NE(leave.find(caps.rmkx), std::string::npos) << leave;
    renderer.invalidate();
    screen.feed(renderer.enter());
    screen.feed(renderer.render(frames[0]));
    expectShows(screen, frames[0], caps, std::string(GetParam().term) + " after a suspend");
    EXPECT_NE(renderer.leave(frames[0]).find(caps.rmkx), std::string::npos);

    // Line drawing: switched on with enacs before each first use of the set.
    bool enabled = false;
    int uses = 0;
    for (const std::string& seq : screen.sequences) {
        if (seq == "enacs") {
            enabled = true;
        } else if (seq == "smacs") {
            ++uses;
            EXPECT_TRUE(enabled || caps.enacs.empty()) << "smacs before enacs";
        } else if (seq.starts_with("\x1b[") && seq.ends_with("J")) {
            enabled = enabled && uses > 0;  // kept: the clear changes no character set
        }
    }
    if (!caps.utf8 && !caps.smacs.empty() && !caps.acsc.empty()) {
        EXPECT_GT(uses, 0) << "the frame is not drawn in the line-drawing set";
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, RealTerminal, testing::ValuesIn([] {
                             std::vector<RealCase> cases;
                             for (const char* term :
                                  {"xterm-256color", "xterm", "st-256color",
                                   "rxvt-unicode-256color", "putty", "screen-256color",
                                   "tmux-256color", "linux", "vt100", "scoansi", "ansi"}) {
                                 cases.push_back({term, true});
                                 cases.push_back({term, false});
                             }
                             return cases;
                         }()),
                         [](const auto& info) {
                             std::string name = info.param.term;
                             for (char& c : name) {
                                 c = c == '-' ? '_' : c;
                             }
                             return name + (info.param.utf8 ? "_utf8" : "_c");
                         });

// Terminals that cannot shape their own cursor (no Ss, a cvvis that only blinks): the cursor
// is drawn into the cell, underlined for overwrite and in swapped colours for insert, with
// the terminal's own hidden, so that neither mode shows a cursor of the field's colour.
TEST(Renderer, CursorDrawnWhereTheTerminalCannotShapeIt) {
    for (const char* term : {"putty", "rxvt-unicode-256color", "screen-256color"}) {
        const auto found = platform::posix::readTerminfo(term, {});
        ASSERT_TRUE(found);
        VtRenderer renderer(found->caps);
        renderer.setSize(25, 80);
        Screen screen;
        Frame frame = filled(Colour{15, 1});
        put(frame, 14, 36, "(y/n)     ", Colour{15, 0});  // a black field on blue
        frame.cursorRow = 14;
        frame.cursorCol = 42;
        frame.cursor = CursorShape::Underline;
        std::string out = renderer.render(frame);
        screen.feed(out);
        EXPECT_NE(out.find(found->caps.civis), std::string::npos) << term;
        EXPECT_TRUE(screen.at(14, 42).pen.underline) << term;
        EXPECT_EQ(screen.at(14, 42).pen.bg, 0) << term;

        frame.cursor = CursorShape::Block;
        screen.feed(renderer.render(frame));
        EXPECT_FALSE(screen.at(14, 42).pen.underline) << term;
        EXPECT_NE(screen.at(14, 42).pen.bg, 0) << term << ": the block in the field's colour";

        frame.cursorCol = 43;  // the cursor moves: the cell it left is plain again
        screen.feed(renderer.render(frame));
        EXPECT_EQ(screen.at(14, 42).pen.bg, 0) << term;
        EXPECT_NE(screen.at(14, 43).pen.bg, 0) << term;

        // On the way out the cell is plain and the terminal's own cursor shown.
        out = renderer.leave(frame);
        screen.feed(out);
        EXPECT_EQ(screen.at(14, 43).pen.bg, 0) << term;
        EXPECT_FALSE(screen.at(14, 43).pen.underline) << term;
        EXPECT_NE(out.find(found->caps.cnorm), std::string::npos) << term;
    }
    // A terminal with DECSCUSR keeps its own cursor, shaped.
    VtRenderer xterm(TerminalCaps{});
    Frame frame;
    frame.cursor = CursorShape::Block;
    const std::string out = xterm.render(frame);
    EXPECT_NE(out.find("\x1b[1 q"), std::string::npos);
    EXPECT_EQ(out.find("\x1b[4m"), std::string::npos);
}

// On the way out the cursor gets the shape the entry's Se gives (xterm's steady block, not
// DECSCUSR 0, which is a blinking one there). Under TERM=xterm, PuTTY's default, which takes
// no shapes, the cursor is drawn into its cell and its shape never changed.
TEST(RealTerminal, CursorShapeGivenBackWithTheEntrysSe) {
    for (const auto& [term, reset] :
         {std::pair{"xterm-256color", "\x1b[2 q"}, std::pair{"alacritty", "\x1b[0 q"}}) {
        auto found = platform::posix::readTerminfo(term, {});
        ASSERT_TRUE(found) << term;
        terminal::fitToName(found->caps, term);
        VtRenderer renderer(found->caps);
        renderer.setSize(25, 80);
        Frame frame;
        frame.cursor = CursorShape::Underline;
        EXPECT_NE(renderer.render(frame).find("\x1b[3 q"), std::string::npos) << term;
        const std::string out = renderer.leave(frame);
        EXPECT_NE(out.find(reset), std::string::npos) << term << ": " << out;
        EXPECT_EQ(out.find(reset == std::string_view("\x1b[2 q") ? "\x1b[0 q" : "\x1b[2 q"),
                  std::string::npos)
            << term;
    }
    auto found = platform::posix::readTerminfo("xterm", {});
    ASSERT_TRUE(found);
    terminal::fitToName(found->caps, "xterm");
    const TerminalCaps& caps = found->caps;
    VtRenderer renderer(caps);
    renderer.setSize(25, 80);
    Screen screen;
    screen.caps = &caps;
    Frame frame = filled(Colour{7, 0});
    frame.cursorRow = 14;
    frame.cursorCol = 42;
    frame.cursor = CursorShape::Underline;  // overwrite
    std::string out = renderer.render(frame);
    screen.feed(out);
    EXPECT_TRUE(screen.at(14, 42).pen.underline);
    frame.cursor = CursorShape::Block;  // insert
    out += renderer.render(frame);
    screen.feed(out);
    EXPECT_FALSE(screen.at(14, 42).pen.underline);
    EXPECT_NE(screen.at(14, 42).pen.bg, 0);
    out += renderer.leave(frame);
    EXPECT_EQ(out.find(" q"), std::string::npos) << "no cursor shape under TERM=xterm: " << out;
}

}  // namespace
