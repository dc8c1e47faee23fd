/*
 * Checks what readTerminfo() makes of real entries, looked up by terminal name: the capabilities
 * and key sequences it keeps, what it drops, and which terminals it refuses. The results depend on
 * the installed database, so a system without these entries fails the tests.
 */
#include "platform/posix/terminfo.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::posix::OutputWishes;
using platform::posix::readTerminfo;
using platform::posix::TerminalCaps;

// The entries come from the system's terminfo database (ncurses-base, ncurses-term).
TEST(Terminfo, XtermWith256ColoursGetsTheFullSet) {
    const auto found = readTerminfo("xterm-256color", -1, OutputWishes{});
    ASSERT_TRUE(found);
    const TerminalCaps& caps = found->caps;
    // Default capabilities serve as the expected values, so a changed default for one of the
    // strings compared below has to agree with the installed xterm-256color entry.
    const TerminalCaps full;
    EXPECT_EQ(caps.colours, 256);
    EXPECT_TRUE(caps.bce && caps.bold && caps.blink && caps.reverse && caps.attributesOff);
    EXPECT_EQ(caps.cup, full.cup);
    EXPECT_EQ(caps.el, full.el);
    EXPECT_EQ(caps.ech, full.ech);
    EXPECT_EQ(caps.civis, full.civis);
    EXPECT_EQ(caps.shape, full.shape);
    EXPECT_EQ(caps.rmam, full.rmam);
}

TEST(Terminfo, WhatLesserTerminalsLack) {
    const auto vt100 = readTerminfo("vt100", -1, OutputWishes{});
    ASSERT_TRUE(vt100);
    EXPECT_EQ(vt100->caps.colours, 0);
    EXPECT_TRUE(vt100->caps.ech.empty());
    EXPECT_TRUE(vt100->caps.civis.empty());
    EXPECT_EQ(vt100->caps.cup.find('$'), std::string::npos) << "padding is taken off";
    EXPECT_FALSE(vt100->caps.attributesOff);

    const auto console = readTerminfo("linux", -1, OutputWishes{});
    ASSERT_TRUE(console);
    EXPECT_EQ(console->caps.colours, 8);
    EXPECT_TRUE(console->caps.shape.empty());
    EXPECT_EQ(console->caps.cvvis, "\x1b[?25h\x1b[?8c");

    // Both wishes are set to show that noColour wins: the entry that gave 256 colours above now
    // gives 0, and truecolor stays off.
    OutputWishes noColour;
    noColour.noColour = true;
    noColour.truecolor = true;
    const auto plain = readTerminfo("xterm-256color", -1, noColour);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->caps.colours, 0);
    EXPECT_FALSE(plain->caps.truecolor);
}

TEST(Terminfo, KeysOfTheEntry) {
    const auto sco = readTerminfo("scoansi", -1, OutputWishes{});
    ASSERT_TRUE(sco);
    // Returns the first match, or an empty string when the key is not in the list, which is what
    // the check on kDel relies on.
    auto bytesOf = [&](std::uint8_t scan) {
        for (const auto& key : sco->keys) {
            if (key.key == platform::extended(scan)) {
                return key.bytes;
            }
        }
        return std::string();
    };
    // The final letters run on from M: F4 is three further, P, and F10 nine further, V.
    EXPECT_EQ(bytesOf(platform::scan::kF1), "\x1b[M");
    EXPECT_EQ(bytesOf(platform::scan::kF4), "\x1b[P");
    EXPECT_EQ(bytesOf(platform::scan::kF10), "\x1b[V");
    EXPECT_EQ(bytesOf(platform::scan::kDel), "") << "a single byte (DEL) is left to the decoder";
    EXPECT_TRUE(sco->caps.el.empty()) << "its erase resets the colours";
}

TEST(Terminfo, TerminalsThatCannotShowTheMenu) {
    EXPECT_FALSE(readTerminfo("dumb", -1, OutputWishes{}));
    EXPECT_FALSE(readTerminfo("no-such-terminal", -1, OutputWishes{}));
    EXPECT_FALSE(readTerminfo("", -1, OutputWishes{}));
    // A null name has to give no result, just like an unknown one.
    EXPECT_FALSE(readTerminfo(nullptr, -1, OutputWishes{}));
}

}  // namespace
