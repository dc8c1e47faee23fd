#pragma once

#include "platform/platform.hpp"

namespace menu {

// The whole program on a machine: the menu and its actions until one ends it. Returns the
// exit status.
int runProgram(platform::Platform& machine);

}  // namespace menu
