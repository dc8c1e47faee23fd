#pragma once
// What the terminal can do, and the one table that names each of its terminfo capabilities:
// the reader of an entry (platform/posix/terminfo.cpp, on terminal/terminfo_entry) fills the
// members by walking it.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/keys.hpp"
#include "terminal/key_decoder.hpp"

namespace terminal {

// Strings are terminfo strings without padding; those with parameters are expanded with
// expand() (terminal/expand.hpp). An empty string: the terminal lacks it. The defaults
// describe a full-featured terminal (xterm-256color).
struct TerminalCaps {
    // Not capabilities of the entry as it stands: the locale, the environment, and what the
    // reader works out from the entry.
    bool utf8 = true;           // code page 437 as Unicode glyphs; otherwise ASCII and line drawing
    bool truecolor = false;     // exact VGA colours (COLORTERM truecolor / 24bit)
    int colours = 256;          // 0: none; 8: bright colours shown as bold; 16 or more: all 16
    bool attributesOff = true;  // SGR 22/25/27 switch one attribute off (else SGR 0 and again)
    bool asciiFrame = false;    // frames' lines as + - | = (BOOTMENU_FRAME=ascii), in any locale

    // The capabilities of kCapabilities below.
    // Attributes, set with ECMA-48 SGR (every terminal with these capabilities takes SGR).
    bool sgr = true;  // SGR 0 resets the attributes (sgr0)
    bool bold = true;
    bool blink = true;
    bool reverse = true;
    bool bce = true;  // an erase takes the current background colour

    std::string cup = "\x1b[%i%p1%d;%p2%dH";
    std::string home = "\x1b[H";
    std::string clear = "\x1b[H\x1b[2J";
    std::string el = "\x1b[K";
    std::string ech = "\x1b[%p1%dX";
    std::string rep;  // a character (p1) repeated p2 times; used where no erase makes the run
    std::string cr = "\r";
    std::string hpa = "\x1b[%i%p1%dG";
    std::string vpa = "\x1b[%i%p1%dd";
    std::string cuf1 = "\x1b[C";
    std::string cub1 = "\b";
    std::string cuu1 = "\x1b[A";
    std::string cud1 = "\n";
    std::string cuf = "\x1b[%p1%dC";
    std::string cub = "\x1b[%p1%dD";
    std::string cuu = "\x1b[%p1%dA";
    std::string cud = "\x1b[%p1%dB";

    std::string civis = "\x1b[?25l";      // cursor hidden
    std::string cnorm = "\x1b[?25h";      // cursor shown, normal (underline on the Linux console)
    std::string cvvis;                    // cursor shown, very visible (block on the Linux console)
    std::string shape = "\x1b[%p1%d q";   // DECSCUSR (terminfo Ss); empty: cnorm/cvvis give shapes
    std::string shapeReset = "\x1b[2 q";  // the terminal's own shape again (Se); empty: Ss with 0

    std::string rmam = "\x1b[?7l";  // autowrap off
    std::string smam = "\x1b[?7h";  // autowrap on
    bool autowrap = true;           // am: a character in the last column moves the cursor on

    bool xenl = true;                 // a character in the last column leaves the cursor there
    std::string ich = "\x1b[%p1%d@";  // insert blanks, moving the rest of the row right
    std::string smir = "\x1b[4h";     // insert mode on and off
    std::string rmir = "\x1b[4l";
    std::string smul = "\x1b[4m";  // underline (only its presence counts: SGR 4)

    std::string smkx = "\x1b[?1h\x1b=";  // keypad transmit: the keys the entry names
    std::string rmkx = "\x1b[?1l\x1b>";
    std::string sync;  // synchronized output (Sync): 1 begins, 2 ends

    // Line drawing for a terminal without UTF-8: acsc pairs, the switches in and out, and
    // enacs, which makes the set the switch selects the line-drawing one.
    std::string acsc;
    std::string smacs;
    std::string rmacs;
    std::string enacs;
};

// How a member is read from the entry: a boolean capability, a string whose presence alone
// counts, or a string.
enum class CapKind : std::uint8_t { Flag, Present, String };

struct Capability {
    const char* name;  // terminfo's short name
    CapKind kind;
    std::variant<bool TerminalCaps::*, std::string TerminalCaps::*> member;
};

inline constexpr std::array kCapabilities{
    Capability{"sgr0", CapKind::Present, &TerminalCaps::sgr},
    Capability{"bold", CapKind::Present, &TerminalCaps::bold},
    Capability{"blink", CapKind::Present, &TerminalCaps::blink},
    Capability{"rev", CapKind::Present, &TerminalCaps::reverse},
    Capability{"bce", CapKind::Flag, &TerminalCaps::bce},
    Capability{"cup", CapKind::String, &TerminalCaps::cup},
    Capability{"home", CapKind::String, &TerminalCaps::home},
    Capability{"clear", CapKind::String, &TerminalCaps::clear},
    Capability{"el", CapKind::String, &TerminalCaps::el},
    Capability{"ech", CapKind::String, &TerminalCaps::ech},
    Capability{"rep", CapKind::String, &TerminalCaps::rep},
    Capability{"cr", CapKind::String, &TerminalCaps::cr},
    Capability{"hpa", CapKind::String, &TerminalCaps::hpa},
    Capability{"vpa", CapKind::String, &TerminalCaps::vpa},
    Capability{"cuf1", CapKind::String, &TerminalCaps::cuf1},
    Capability{"cub1", CapKind::String, &TerminalCaps::cub1},
    Capability{"cuu1", CapKind::String, &TerminalCaps::cuu1},
    Capability{"cud1", CapKind::String, &TerminalCaps::cud1},
    Capability{"cuf", CapKind::String, &TerminalCaps::cuf},
    Capability{"cub", CapKind::String, &TerminalCaps::cub},
    Capability{"cuu", CapKind::String, &TerminalCaps::cuu},
    Capability{"cud", CapKind::String, &TerminalCaps::cud},
    Capability{"civis", CapKind::String, &TerminalCaps::civis},
    Capability{"cnorm", CapKind::String, &TerminalCaps::cnorm},
    Capability{"cvvis", CapKind::String, &TerminalCaps::cvvis},
    Capability{"Ss", CapKind::String, &TerminalCaps::shape},  // extended (xterm-like entries)
    Capability{"Se", CapKind::String, &TerminalCaps::shapeReset},
    Capability{"rmam", CapKind::String, &TerminalCaps::rmam},
    Capability{"smam", CapKind::String, &TerminalCaps::smam},
    Capability{"am", CapKind::Flag, &TerminalCaps::autowrap},
    Capability{"xenl", CapKind::Flag, &TerminalCaps::xenl},
    Capability{"ich", CapKind::String, &TerminalCaps::ich},
    Capability{"smir", CapKind::String, &TerminalCaps::smir},
    Capability{"rmir", CapKind::String, &TerminalCaps::rmir},
    Capability{"smul", CapKind::String, &TerminalCaps::smul},
    Capability{"smkx", CapKind::String, &TerminalCaps::smkx},
    Capability{"rmkx", CapKind::String, &TerminalCaps::rmkx},
    Capability{"Sync", CapKind::String, &TerminalCaps::sync},  // extended (tmux's and others')
    Capability{"acsc", CapKind::String, &TerminalCaps::acsc},
    Capability{"smacs", CapKind::String, &TerminalCaps::smacs},
    Capability{"rmacs", CapKind::String, &TerminalCaps::rmacs},
    Capability{"enacs", CapKind::String, &TerminalCaps::enacs},
};

// An entry's answers by name: whether a boolean capability is set, and a string capability
// (empty when the entry lacks it).
using FlagReader = std::function<bool(const char* name)>;
using StringReader = std::function<std::string(const char* name)>;

// Sets every member of kCapabilities from the entry; the others are left as they are.
void readCapabilities(TerminalCaps& caps, const FlagReader& flag, const StringReader& string);

// The keys read from the entry, each as the PC key it is. The Shift (kLFT ...) and Ctrl
// (kLFT5 ...) forms are the extended names ncurses gives xterm-like entries; Shift with a
// cursor or editing key is no PC key.
struct KeyCapability {
    const char* name;
    platform::Key key;
};

inline constexpr std::array kKeyCapabilities{
    KeyCapability{"kf1", platform::extended(platform::scan::kF1)},
    KeyCapability{"kf2", platform::extended(platform::scan::kF2)},
    KeyCapability{"kf3", platform::extended(platform::scan::kF3)},
    KeyCapability{"kf4", platform::extended(platform::scan::kF4)},
    KeyCapability{"kf5", platform::extended(platform::scan::kF5)},
    KeyCapability{"kf6", platform::extended(platform::scan::kF6)},
    KeyCapability{"kf7", platform::extended(platform::scan::kF7)},
    KeyCapability{"kf8", platform::extended(platform::scan::kF8)},
    KeyCapability{"kf9", platform::extended(platform::scan::kF9)},
    KeyCapability{"kf10", platform::extended(platform::scan::kF10)},
    KeyCapability{"kf11", platform::extended(platform::scan::kF11)},
    KeyCapability{"kf12", platform::extended(platform::scan::kF12)},
    KeyCapability{"kcuu1", platform::extended(platform::scan::kUp)},
    KeyCapability{"kcud1", platform::extended(platform::scan::kDown)},
    KeyCapability{"kcuf1", platform::extended(platform::scan::kRight)},
    KeyCapability{"kcub1", platform::extended(platform::scan::kLeft)},
    KeyCapability{"khome", platform::extended(platform::scan::kHome)},
    KeyCapability{"kend", platform::extended(platform::scan::kEnd)},
    KeyCapability{"kich1", platform::extended(platform::scan::kIns)},
    KeyCapability{"kdch1", platform::extended(platform::scan::kDel)},
    KeyCapability{"knp", platform::extended(platform::scan::kPgDn)},
    KeyCapability{"kpp", platform::extended(platform::scan::kPgUp)},
    KeyCapability{"kcbt", platform::extended(platform::scan::kShiftTab)},
    KeyCapability{"kent", platform::ordinary('\r')},
    KeyCapability{"kLFT", kNoKey},
    KeyCapability{"kRIT", kNoKey},
    KeyCapability{"kHOM", kNoKey},
    KeyCapability{"kEND", kNoKey},
    KeyCapability{"kIC", kNoKey},
    KeyCapability{"kDC", kNoKey},
    KeyCapability{"kNXT", kNoKey},
    KeyCapability{"kPRV", kNoKey},
    KeyCapability{"kUP", kNoKey},
    KeyCapability{"kDN", kNoKey},
    KeyCapability{"kLFT5", platform::extended(platform::scan::kCtrlLeft)},
    KeyCapability{"kRIT5", platform::extended(platform::scan::kCtrlRight)},
    KeyCapability{"kHOM5", platform::extended(platform::scan::kCtrlHome)},
    KeyCapability{"kEND5", platform::extended(platform::scan::kCtrlEnd)},
    KeyCapability{"kNXT5", platform::extended(platform::scan::kCtrlPgDn)},
    KeyCapability{"kPRV5", platform::extended(platform::scan::kCtrlPgUp)},
    KeyCapability{"kUP5", platform::extended(platform::scan::kCtrlUp)},
    KeyCapability{"kDN5", platform::extended(platform::scan::kCtrlDown)},
    KeyCapability{"kIC5", platform::extended(platform::scan::kCtrlIns)},
    KeyCapability{"kDC5", platform::extended(platform::scan::kCtrlDel)},
};

// The entry's keypad transmit without its switch to the application keypad (ESC =): the
// cursor keys go to the mode the entry's keys name, the keypad stays numeric. In application
// mode PuTTY sends NumLock, / * and - as xterm's F1 to F4, which nothing can tell apart.
std::string numericKeypad(std::string_view smkx);

// What the entry's name says beyond the entry. PuTTY runs as TERM=xterm by default and takes
// no cursor shapes (Ss): under that name the cursor is drawn into its cell, as where the entry
// has no Ss, so that insert and overwrite mode look different there as well.
void fitToName(TerminalCaps& caps, std::string_view term);

// The terminal's own key sequences: those of its kind (familyKeys) and those of its entry.
std::vector<TerminalKey> readKeys(std::string_view term, const TerminalCaps& caps,
                                  StringReader string);

}  // namespace terminal
