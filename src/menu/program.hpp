#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/failure.hpp"
#include "platform/platform.hpp"

namespace menu {

// The whole program on a machine: the menu and its actions until one ends it. Returns the
// exit status; failed, when given, receives the failure that ended the run, if one did, and
// notes the lines for standard error the run left (the console's notes).
int runProgram(platform::Platform& machine, std::optional<console::Failure>* failed = nullptr,
               std::vector<std::string>* notes = nullptr);

}  // namespace menu
