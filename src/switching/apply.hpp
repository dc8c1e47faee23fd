#pragma once
// F10: the switch of the selected slot's pair on the screen, and the restart.

#include <string_view>

#include "console/after_action.hpp"
#include "switching/switch_pair.hpp"

namespace console {
struct Console;
}  // namespace console

namespace switching {

// Runs the switch of slot's pair (see switchPair) with its progress on a cleared screen and
// restarts unless a start-up file could not be written. waiting, when given, is called once
// if another run's switch is waited for.
SwitchResult copySlotAndRestart(console::Console& con, int slot, std::string_view description,
                                void (*waiting)() = nullptr);

// The F10 action: the switch and the restart. Ends the program with status 1 when a start-up
// file could not be written, the failure line among the notes for standard error.
console::AfterAction applyConfiguration(console::Console& con, int slot,
                                        std::string_view description);

}  // namespace switching
