#pragma once

#include <optional>

#include "console/failure.hpp"
#include "platform/platform.hpp"

namespace menu {

// The whole program on a machine: the menu and its actions until one ends it. Returns the
// exit status; failed, when given, receives the failure that ended the run, if one did.
int runProgram(platform::Platform& machine, std::optional<console::Failure>* failed = nullptr);

}  // namespace menu
