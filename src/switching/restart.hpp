#pragma once

#include <array>
#include <cstdint>

#include "switching/switch_pair.hpp"

namespace console {
struct Console;
}  // namespace console

namespace switching {

// x86 real-mode code that sets the firmware's warm-start flag and jumps to its reset entry.
constexpr std::array<std::uint8_t, 16> kRestartRoutine{
    0xB8, 0x40, 0x00,                    // mov ax, 0040h: the BIOS data area
    0x8E, 0xD8,                          // mov ds, ax
    0xC7, 0x06, 0x72, 0x00, 0x34, 0x12,  // mov word [0072h], 1234h: warm start, no memory test
    0xEA, 0x00, 0x00, 0xFF, 0xFF,        // jmp far FFFF:0000, the reset entry point
};

// Copies the routine into its buffer byte by byte and hands it to the machine, with the slot
// that was applied. Where the machine cannot run it, everything written is made durable and
// this returns: the caller then ends the program with the progress lines left on the screen.
void warmRestart(console::Console& con, int slot);

// The restart after a switch of slot's pair, unless a start-up file could not be written: a
// machine restarted then would come up in neither configuration, so the program ends instead.
void restartAfterSwitch(console::Console& con, int slot, const SwitchResult& result);

}  // namespace switching
