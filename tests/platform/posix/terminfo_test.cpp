#include "platform/posix/terminfo.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/keys.hpp"

namespace {

using platform::posix::OutputWishes;
using platform::posix::readTerminfo;
using terminal::TerminalCaps;

// The entries come from the system's terminfo database (ncurses-base, ncurses-term).
TEST(Terminfo, XtermWith256ColoursGetsTheFullSet) {
    const auto found = readTerminfo("xterm-256color", -1, OutputWishes{});
    ASSERT_TRUE(found);
    const TerminalCaps& caps = found->caps;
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
    auto bytesOf = [&](std::uint8_t scan) {
        for (const auto& key : sco->keys) {
            if (key.key == platform::extended(scan)) {
                return key.bytes;
            }
        }
        return std::string();
    };
    EXPECT_EQ(bytesOf(platform::scan::kF1), "\x1b[M");
    EXPECT_EQ(bytesOf(platform::scan::kF4), "\x1b[P");
    EXPECT_EQ(bytesOf(platform::scan::kF10), "\x1b[V");
    EXPECT_EQ(bytesOf(platform::scan::kDel), "") << "a single byte (DEL) is left to the decoder";
    EXPECT_TRUE(sco->caps.el.empty()) << "its erase resets the colours";
}

// The key of the given bytes among those the program takes for this terminal.
std::string keyOf(const platform::posix::TerminalDescription& found, std::string_view bytes) {
    for (const auto& key : found.keys) {
        if (key.bytes == bytes) {
            return platform::keyName(key.key);
        }
    }
    return "";
}

TEST(Terminfo, WhatTheProgramAddsForStAndPutty) {
    const auto st = readTerminfo("st-256color", -1, OutputWishes{});
    ASSERT_TRUE(st);
    EXPECT_EQ(keyOf(*st, "\x1b[3~"), "del");  // its entry, for keypad mode
    EXPECT_EQ(keyOf(*st, "\x1b[P"), "del");   // without keypad mode
    EXPECT_EQ(keyOf(*st, "\x1b[4h"), "ins");
    EXPECT_EQ(st->caps.smkx, "\x1b[?1h\x1b=");
    EXPECT_EQ(st->caps.rmkx, "\x1b[?1l\x1b>");

    // PuTTY's keypad transmit sets DECCKM: Ctrl with an arrow comes as CSI D and CSI C.
    const auto putty = readTerminfo("putty", -1, OutputWishes{});
    ASSERT_TRUE(putty);
    EXPECT_EQ(keyOf(*putty, "\x1bOD"), "left");
    EXPECT_EQ(keyOf(*putty, "\x1b[D"), "ctrl+left");
    EXPECT_EQ(keyOf(*putty, "\x1bOM"), "enter");  // kent, the keypad's Enter
    EXPECT_EQ(putty->caps.enacs, "\x1b(B\x1b)0");

    const auto xterm = readTerminfo("xterm-256color", -1, OutputWishes{});
    ASSERT_TRUE(xterm);
    EXPECT_EQ(keyOf(*xterm, "\x1b[P"), "");
    EXPECT_EQ(keyOf(*xterm, "\x1b[D"), "ctrl+left");  // PuTTY under xterm's entry

    // Where the last cell can be written: xenl, or insert-character.
    const auto tmux = readTerminfo("tmux-256color", -1, OutputWishes{});
    ASSERT_TRUE(tmux);
    EXPECT_TRUE(tmux->caps.xenl && !tmux->caps.bce && tmux->caps.rmam.empty());
    const auto ansi = readTerminfo("ansi", -1, OutputWishes{});
    ASSERT_TRUE(ansi);
    EXPECT_FALSE(ansi->caps.xenl);
    EXPECT_EQ(ansi->caps.ich, "\x1b[%p1%d@");
}

TEST(Terminfo, TerminalsThatCannotShowTheMenu) {
    std::string error;
    EXPECT_FALSE(readTerminfo("citoh", -1, OutputWishes{}));  // a printer, refused by setupterm
    EXPECT_FALSE(readTerminfo("no-such-terminal", -1, OutputWishes{}, &error));
    EXPECT_EQ(error, "the terminal 'no-such-terminal' cannot show the menu");
    EXPECT_FALSE(readTerminfo("dumb", -1, OutputWishes{}, &error));
    EXPECT_EQ(error, "the terminal 'dumb' cannot show the menu");
    EXPECT_FALSE(readTerminfo("", -1, OutputWishes{}, &error));
    EXPECT_EQ(error, "the terminal cannot show the menu: TERM is not set");
    EXPECT_FALSE(readTerminfo("dumb", -1, OutputWishes{}));
    EXPECT_FALSE(readTerminfo("no-such-terminal", -1, OutputWishes{}));
    EXPECT_FALSE(readTerminfo("", -1, OutputWishes{}));
    EXPECT_FALSE(readTerminfo(nullptr, -1, OutputWishes{}));
}

}  // namespace
