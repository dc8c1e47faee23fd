#pragma once

#include "console/console.hpp"

namespace info {

// The F2 action: the environment on one screen, until a key is pressed.
void showEnvironment(console::Console& con);

}  // namespace info
