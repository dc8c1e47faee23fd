#pragma once
// PC keystrokes from the Windows console's key records: by virtual key and scan code, so that
// the extended keys get the scan codes a PC keyboard reports.

#include <cstdint>
#include <optional>

#include "platform/platform.hpp"

namespace platform::windows {

// The fields of a key record that matter, without the Windows headers.
struct KeyRecord {
    bool down = true;
    std::uint16_t virtualKey = 0;
    std::uint16_t scanCode = 0;
    char16_t character = 0;          // the UTF-16 unit typed, 0 for none
    std::uint32_t controlState = 0;  // the console's modifier flags
};

// The console's modifier flags (dwControlKeyState).
namespace control {
constexpr std::uint32_t kRightAlt = 0x0001;
constexpr std::uint32_t kLeftAlt = 0x0002;
constexpr std::uint32_t kRightCtrl = 0x0004;
constexpr std::uint32_t kLeftCtrl = 0x0008;
constexpr std::uint32_t kShift = 0x0010;
}  // namespace control

// The keystroke a record stands for; nothing for a key release, a modifier key alone or a key
// the program has no code for. A character outside code page 437 is Unmappable. A character
// that is half of a UTF-16 pair is held in pendingHigh until its other half comes.
std::optional<Input> inputFromRecord(const KeyRecord& record, char16_t& pendingHigh);

}  // namespace platform::windows
