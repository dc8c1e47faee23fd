#pragma once

#include <string_view>

#include "console/after_action.hpp"

namespace console {
struct Console;
}  // namespace console

namespace switching {

// The F10 action: copies the slot's two files over the start-up files on drive C, showing
// the progress, and restarts. Ends the program with status 1 when a start-up file could not
// be written.
console::AfterAction applyConfiguration(console::Console& con, int slot, std::string_view description);

}  // namespace switching
