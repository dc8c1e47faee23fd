#pragma once

#include <string>

#include "console/after_action.hpp"

namespace console {
struct Console;
}  // namespace console

namespace switching {

// The first field of c:\config.sys: the configuration the machine starts in now.
std::string currentLevel(console::Console& con);

// Shows the first field of c:\config.sys as the current configuration level; ends the program.
console::AfterAction quitWithReport(console::Console& con);

}  // namespace switching
