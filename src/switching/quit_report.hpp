#pragma once

#include "console/after_action.hpp"

namespace console {
struct Console;
}  // namespace console

namespace switching {

// Shows the first field of c:\config.sys as the current configuration level; ends the program.
console::AfterAction quitWithReport(console::Console& con);

}  // namespace switching
