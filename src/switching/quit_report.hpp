#pragma once

#include "console/after_action.hpp"
#include "console/console.hpp"

namespace switching {

// Shows the first field of c:\config.sys as the current configuration level; ends the program.
console::AfterAction quitWithReport(console::Console& con);

}  // namespace switching
