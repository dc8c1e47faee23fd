#pragma once
// A command line run through the command interpreter, its output printed at the cursor.

#include <string_view>

#include "console/call_site.hpp"
#include "platform/platform.hpp"

namespace console {

struct Console;

constexpr std::size_t kCommandLineMax = 124;

// Callers do not examine the result; it is returned for the one that must tell a failed
// write from success and say what failed.
platform::CommandResult shellCommand(Console& con, std::string_view line,
                                     CallSite where = CallSite::here());
// The same for a copy of a switch: its target is staged into staged (see Platform).
platform::CommandResult stagedCommand(Console& con, std::string_view line,
                                      platform::StagedFiles& staged,
                                      CallSite where = CallSite::here());

}  // namespace console
