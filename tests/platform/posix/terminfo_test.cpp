#include "platform/posix/terminfo.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/keys.hpp"
#include "support/temp_dir.hpp"

namespace {

using platform::posix::OutputWishes;
using platform::posix::readTerminfo;
using terminal::TerminalCaps;
using testing_support::TempDir;

// The entries come from the system's terminfo database (ncurses-base, ncurses-term).
TEST(Terminfo, XtermWith256ColoursGetsTheFullSet) {
    const auto found = readTerminfo("xterm-256color", OutputWishes{});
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
    const auto vt100 = readTerminfo("vt100", OutputWishes{});
    ASSERT_TRUE(vt100);
    EXPECT_EQ(vt100->caps.colours, 0);
    EXPECT_TRUE(vt100->caps.ech.empty());
    EXPECT_TRUE(vt100->caps.civis.empty());
    EXPECT_EQ(vt100->caps.cup.find('$'), std::string::npos) << "padding is taken off";
    EXPECT_FALSE(vt100->caps.attributesOff);

    const auto console = readTerminfo("linux", OutputWishes{});
    ASSERT_TRUE(console);
    EXPECT_EQ(console->caps.colours, 8);
    EXPECT_TRUE(console->caps.shape.empty());
    EXPECT_EQ(console->caps.cvvis, "\x1b[?25h\x1b[?8c");

    OutputWishes noColour;
    noColour.noColour = true;
    noColour.truecolor = true;
    const auto plain = readTerminfo("xterm-256color", noColour);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->caps.colours, 0);
    EXPECT_FALSE(plain->caps.truecolor);
}

TEST(Terminfo, KeysOfTheEntry) {
    const auto sco = readTerminfo("scoansi", OutputWishes{});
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
    const auto st = readTerminfo("st-256color", OutputWishes{});
    ASSERT_TRUE(st);
    EXPECT_EQ(keyOf(*st, "\x1b[3~"), "del");  // its entry, for keypad mode
    EXPECT_EQ(keyOf(*st, "\x1b[P"), "del");   // without keypad mode
    EXPECT_EQ(keyOf(*st, "\x1b[4h"), "ins");
    EXPECT_EQ(st->caps.smkx, "\x1b[?1h\x1b=");
    EXPECT_EQ(st->caps.rmkx, "\x1b[?1l\x1b>");

    // PuTTY's keypad transmit sets DECCKM: Ctrl with an arrow comes as CSI D and CSI C.
    const auto putty = readTerminfo("putty", OutputWishes{});
    ASSERT_TRUE(putty);
    EXPECT_EQ(keyOf(*putty, "\x1bOD"), "left");
    EXPECT_EQ(keyOf(*putty, "\x1b[D"), "ctrl+left");
    EXPECT_EQ(keyOf(*putty, "\x1bOM"), "enter");  // kent, the keypad's Enter
    EXPECT_EQ(putty->caps.enacs, "\x1b(B\x1b)0");

    const auto xterm = readTerminfo("xterm-256color", OutputWishes{});
    ASSERT_TRUE(xterm);
    EXPECT_EQ(keyOf(*xterm, "\x1b[P"), "");
    EXPECT_EQ(keyOf(*xterm, "\x1b[D"), "ctrl+left");  // PuTTY under xterm's entry

    // Where the last cell can be written: xenl, or insert-character.
    const auto tmux = readTerminfo("tmux-256color", OutputWishes{});
    ASSERT_TRUE(tmux);
    EXPECT_TRUE(tmux->caps.xenl && !tmux->caps.bce && tmux->caps.rmam.empty());
    const auto ansi = readTerminfo("ansi", OutputWishes{});
    ASSERT_TRUE(ansi);
    EXPECT_FALSE(ansi->caps.xenl);
    EXPECT_EQ(ansi->caps.ich, "\x1b[%p1%d@");
}

TEST(Terminfo, TerminalsThatCannotShowTheMenu) {
    std::string error;
    EXPECT_FALSE(readTerminfo("citoh", OutputWishes{}));  // a printer, refused by setupterm
    EXPECT_FALSE(readTerminfo("no-such-terminal", OutputWishes{}, &error));
    EXPECT_EQ(error, "the terminal 'no-such-terminal' cannot show the menu");
    EXPECT_FALSE(readTerminfo("dumb", OutputWishes{}, &error));
    EXPECT_EQ(error, "the terminal 'dumb' cannot show the menu");
    EXPECT_FALSE(readTerminfo("", OutputWishes{}, &error));
    EXPECT_EQ(error, "the terminal cannot show the menu: TERM is not set");
    EXPECT_FALSE(readTerminfo("dumb", OutputWishes{}));
    EXPECT_FALSE(readTerminfo("no-such-terminal", OutputWishes{}));
    EXPECT_FALSE(readTerminfo("", OutputWishes{}));
    EXPECT_FALSE(readTerminfo(nullptr, OutputWishes{}));
}

// Sets the variables the search reads for one test and puts them back after it.
class SearchEnvironment {
  public:
    SearchEnvironment() {
        for (const char* name : {"TERMINFO", "HOME", "TERMINFO_DIRS"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
    }
    ~SearchEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name, value->c_str(), 1);
            } else {
                ::unsetenv(name);
            }
        }
    }
    SearchEnvironment(const SearchEnvironment&) = delete;
    SearchEnvironment& operator=(const SearchEnvironment&) = delete;

    static void set(const char* name, const std::filesystem::path& value) {
        ::setenv(name, value.c_str(), 1);
    }

  private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// A copy of the system's entry for system under dir/sub/probe.
void placeEntry(const std::filesystem::path& dir, const std::string& sub, const char* system) {
    const auto found = platform::posix::findTerminfo(system);
    ASSERT_TRUE(found) << system;
    std::filesystem::create_directories(dir / sub);
    testing_support::writeFile(dir / sub / "probe", found->bytes);
}

// The first name of the entry found for "probe", or what the search said.
std::string probeFound() {
    std::string why;
    const auto found = platform::posix::findTerminfo("probe", &why);
    if (!found) {
        return "none: " + why;
    }
    const std::string_view names = terminal::terminfoNames(*found);
    return std::string(names.substr(0, names.find('|')));
}

// TERMINFO, then ~/.terminfo, then each of TERMINFO_DIRS in order; each directory's entries
// under their first letter or its two hex digits (p is 70).
TEST(Terminfo, SearchOrder) {
    const TempDir temp;
    const SearchEnvironment environment;
    const auto& root = temp.path();
    placeEntry(root / "dirs2", "p", "vt102");
    SearchEnvironment::set("TERMINFO_DIRS",
                           (root / "dirs1").string() + ":" + (root / "dirs2").string());
    EXPECT_EQ(probeFound(), "vt102");
    placeEntry(root / "dirs1", "70", "vt220");
    EXPECT_EQ(probeFound(), "vt220");
    placeEntry(root / "home/.terminfo", "70", "ansi");
    SearchEnvironment::set("HOME", root / "home");
    EXPECT_EQ(probeFound(), "ansi");
    placeEntry(root / "own", "p", "linux");
    SearchEnvironment::set("TERMINFO", root / "own");
    EXPECT_EQ(probeFound(), "linux");

    // An empty element of TERMINFO_DIRS is the system's database; the system's directories
    // come last whatever the variables say.
    const SearchEnvironment none;
    SearchEnvironment::set("TERMINFO_DIRS", (root / "nowhere").string() + "::");
    EXPECT_TRUE(platform::posix::findTerminfo("vt100"));
    EXPECT_EQ(probeFound(), "none: ");
}

// An entry that cannot be read does not stop the search; where no later one can be read
// either, the first failure is what the search reports. A name is never a path.
TEST(Terminfo, UnreadableEntriesAndNamesThatArePaths) {
    const TempDir temp;
    const SearchEnvironment environment;
    const auto& root = temp.path();
    std::filesystem::create_directories(root / "a/p");
    testing_support::writeFile(root / "a/p/probe", "not an entry");
    std::filesystem::create_directories(root / "b/p/probe");  // a directory
    std::filesystem::create_directories(root / "c/p");
    std::filesystem::create_symlink("probe", root / "c/p/probe");  // a loop
    SearchEnvironment::set("TERMINFO_DIRS", (root / "a").string() + ":" + (root / "b").string() +
                                                ":" + (root / "c").string());
    EXPECT_EQ(probeFound(),
              "none: its terminfo entry " + (root / "a/p/probe").string() + " cannot be read");
    SearchEnvironment::set("TERMINFO_DIRS", root / "c");
    EXPECT_EQ(probeFound(), "none: Too many levels of symbolic links");
    std::string error;
    EXPECT_FALSE(readTerminfo("probe", OutputWishes{}, &error));
    EXPECT_EQ(error,
              "cannot read the description of the terminal 'probe': Too many levels of symbolic "
              "links");
    SearchEnvironment::set("TERMINFO_DIRS", (root / "a").string() + ":" + (root / "z").string());
    placeEntry(root / "z", "p", "vt102");
    EXPECT_EQ(probeFound(), "vt102");

    // own/x/x/probe, which own/ + x/ + the name would reach for x/probe and ../own/x/x/probe.
    placeEntry(root / "own/x", "x", "vt102");
    SearchEnvironment::set("TERMINFO", root / "own");
    for (const char* path : {"x/probe", "../own/x/x/probe", ".", "..", "/etc/passwd"}) {
        std::string why;
        EXPECT_FALSE(platform::posix::findTerminfo(path, &why)) << path;
        EXPECT_EQ(why, "") << path;
    }
}

}  // namespace
