#pragma once

#include <optional>
#include <string>

#include "console/failure.hpp"
#include "platform/platform.hpp"

namespace menu {

// The whole program on a machine: the menu and its actions until one ends it. Returns the
// exit status; failed, when given, receives the failure that ended the run, if one did, and
// lastWord a line for standard error (what a switch could not do), if there is one.
int runProgram(platform::Platform& machine, std::optional<console::Failure>* failed = nullptr,
               std::string* lastWord = nullptr);

}  // namespace menu
