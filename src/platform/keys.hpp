#pragma once
// Keystrokes as the PC keyboard reports them: an ordinary key is one character code,
// an extended key is code 0 with its scan code.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct Key {
    std::uint8_t code = 0;  // 1..255 for an ordinary keystroke (code page 437)
    std::uint8_t scan = 0;  // the scan code of an extended key (code 0)
    bool extended() const { return code == 0; }
    friend bool operator==(const Key&, const Key&) = default;
};

constexpr Key ordinary(std::uint8_t code) {
    return Key{code, 0};
}
constexpr Key extended(std::uint8_t scan) {
    return Key{0, scan};
}

// Scan codes of the extended keys the program tells apart.
namespace scan {
constexpr std::uint8_t kShiftTab = 15;
constexpr std::uint8_t kF1 = 59;
constexpr std::uint8_t kF2 = 60;
constexpr std::uint8_t kF3 = 61;
constexpr std::uint8_t kF4 = 62;
constexpr std::uint8_t kF5 = 63;
constexpr std::uint8_t kF6 = 64;
constexpr std::uint8_t kF7 = 65;
constexpr std::uint8_t kF8 = 66;
constexpr std::uint8_t kF9 = 67;
constexpr std::uint8_t kF10 = 68;
constexpr std::uint8_t kHome = 71;
constexpr std::uint8_t kUp = 72;
constexpr std::uint8_t kPgUp = 73;
constexpr std::uint8_t kLeft = 75;
constexpr std::uint8_t kRight = 77;
constexpr std::uint8_t kEnd = 79;
constexpr std::uint8_t kDown = 80;
constexpr std::uint8_t kPgDn = 81;
constexpr std::uint8_t kIns = 82;
constexpr std::uint8_t kDel = 83;
constexpr std::uint8_t kCtrlLeft = 115;
constexpr std::uint8_t kCtrlRight = 116;
constexpr std::uint8_t kCtrlEnd = 117;
constexpr std::uint8_t kCtrlPgDn = 118;
constexpr std::uint8_t kCtrlHome = 119;
constexpr std::uint8_t kCtrlPgUp = 132;
constexpr std::uint8_t kF11 = 133;
constexpr std::uint8_t kF12 = 134;
// The modified forms the PC reports with scan codes of their own: Shift, Ctrl and Alt with
// F1..F10 (each a run of ten), with F11 and F12, and Ctrl or Alt with the cursor and editing
// keys. The program acts on none of them but Ctrl+Left, Right, Home, End, PgUp and PgDn.
constexpr std::uint8_t kShiftF1 = 84;
constexpr std::uint8_t kCtrlF1 = 94;
constexpr std::uint8_t kAltF1 = 104;
constexpr std::uint8_t kShiftF11 = 135;
constexpr std::uint8_t kShiftF12 = 136;
constexpr std::uint8_t kCtrlF11 = 137;
constexpr std::uint8_t kCtrlF12 = 138;
constexpr std::uint8_t kAltF11 = 139;
constexpr std::uint8_t kAltF12 = 140;
constexpr std::uint8_t kCtrlUp = 141;
constexpr std::uint8_t kCtrlDown = 145;
constexpr std::uint8_t kCtrlIns = 146;
constexpr std::uint8_t kCtrlDel = 147;
constexpr std::uint8_t kAltHome = 151;
constexpr std::uint8_t kAltUp = 152;
constexpr std::uint8_t kAltPgUp = 153;
constexpr std::uint8_t kAltLeft = 155;
constexpr std::uint8_t kAltRight = 157;
constexpr std::uint8_t kAltEnd = 159;
constexpr std::uint8_t kAltDown = 160;
constexpr std::uint8_t kAltPgDn = 161;
constexpr std::uint8_t kAltIns = 162;
constexpr std::uint8_t kAltDel = 163;
}  // namespace scan

// Names for test scripts and key tables, used both ways: "f10", "down", "ctrl+left",
// "enter", "esc", "a" (a single printable character names itself).
std::string keyName(Key key);
std::optional<Key> keyFromName(std::string_view name);

}  // namespace platform
