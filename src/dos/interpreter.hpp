#pragma once
// The built-in command interpreter: copy, del, ren and set, with output redirection.
// It carries out a command line itself; no other program is ever started.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"

namespace platform {

struct InterpreterContext {
    std::filesystem::path driveC;          // the root of drive C
    std::vector<std::string> environment;  // "NAME=value", code page 437, in order
    // Set for the copies of a switch: a copy stages its target here (written and flushed, not
    // yet in place) instead of replacing it, and its source must be a regular file.
    StagedFiles* staged = nullptr;
};

CommandResult interpret(std::string_view line, const InterpreterContext& context);

}  // namespace platform
