/*
 * Turns one console key record into at most one keystroke. Keys known by their virtual key are
 * settled first, whatever character they carry; the rest go by their UTF-16 unit through
 * fromCharacter. A surrogate pair comes as two records, so the caller keeps pendingHigh and passes
 * the same variable each time.
 */
#include "platform/windows/console_keys.hpp"

#include "text/cp437.hpp"

namespace platform::windows {
namespace {

struct VirtualKey {
    std::uint16_t virtualKey;
    std::uint8_t scan;      // the extended key's scan code
    std::uint8_t ctrlScan;  // with Ctrl held; 0: the same key
};

// Virtual keys of the extended keys (the Windows VK_ values).
constexpr VirtualKey kExtendedKeys[] = {
    {0x21, scan::kPgUp, scan::kCtrlPgUp},
    {0x22, scan::kPgDn, scan::kCtrlPgDn},
    {0x23, scan::kEnd, scan::kCtrlEnd},
    {0x24, scan::kHome, scan::kCtrlHome},
    {0x25, scan::kLeft, scan::kCtrlLeft},
    {0x26, scan::kUp, 0},
    {0x27, scan::kRight, scan::kCtrlRight},
    {0x28, scan::kDown, 0},
    {0x2D, scan::kIns, 0},
    {0x2E, scan::kDel, 0},
    {0x70, scan::kF1, 0},
    {0x71, scan::kF2, 0},
    {0x72, scan::kF3, 0},
    {0x73, scan::kF4, 0},
    {0x74, scan::kF5, 0},
    {0x75, scan::kF6, 0},
    {0x76, scan::kF7, 0},
    {0x77, scan::kF8, 0},
    {0x78, scan::kF9, 0},
    {0x79, scan::kF10, 0},
    {0x7A, scan::kF11, 0},
    {0x7B, scan::kF12, 0},
};

constexpr std::uint16_t kVkTab = 0x09;
constexpr std::uint16_t kVkEscape = 0x1B;

Input keyInput(Key key) {
    return Input{InputKind::Key, key};
}

std::optional<Input> fromCharacter(char32_t ch) {
    // ASCII skips the code page lookup, so a control such as 0x01 stays code 1.
    if (ch < 0x80) {
        return keyInput(ordinary(static_cast<std::uint8_t>(ch)));  // controls as themselves
    }
    if (const auto code = cp437::fromUnicode(ch)) {
        return keyInput(ordinary(*code));
    }
    return Input{InputKind::Unmappable, {}};
}

}  // namespace

std::optional<Input> inputFromRecord(const KeyRecord& record, char16_t& pendingHigh) {
    // Releases leave before pendingHigh is touched, so one arriving between the halves of a pair
    // loses nothing.
    if (!record.down) {
        return std::nullopt;
    }
    const bool ctrl = (record.controlState & (control::kLeftCtrl | control::kRightCtrl)) != 0;
    const bool shift = (record.controlState & control::kShift) != 0;
    for (const VirtualKey& key : kExtendedKeys) {
        if (key.virtualKey == record.virtualKey) {
            // Ctrl+Left gives kCtrlLeft; Ctrl+Up, whose ctrlScan is 0, gives plain kUp.
            return keyInput(extended(ctrl && key.ctrlScan != 0 ? key.ctrlScan : key.scan));
        }
    }
    // Tab without Shift falls through to its character below.
    if (record.virtualKey == kVkTab && shift) {
        return keyInput(extended(scan::kShiftTab));
    }
    if (record.virtualKey == kVkEscape) {
        return keyInput(ordinary(0x1B));  // the console gives Esc no character
    }
    const char16_t unit = record.character;
    if (unit == 0) {
        return std::nullopt;  // a modifier alone, or a key without a character
    }
    if (unit >= 0xD800 && unit < 0xDC00) {
        pendingHigh = unit;
        return std::nullopt;
    }
    if (unit >= 0xDC00 && unit < 0xE000) {
        const char16_t high = pendingHigh;
        pendingHigh = 0;
        // A low half with no high half before it stands for no character.
        if (high == 0) {
            return Input{InputKind::Unmappable, {}};
        }
        // For D83D then DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        return fromCharacter(0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) +
                             (static_cast<char32_t>(unit) - 0xDC00));
    }
    // Forgets an unpaired high half, so that a later low half cannot join it.
    pendingHigh = 0;
    return fromCharacter(unit);
}

}  // namespace platform::windows
