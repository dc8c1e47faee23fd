#pragma once
// Command lines carried out by the system's command interpreter: the program COMSPEC names,
// else \COMMAND.COM, started with /C and the line.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace platform::windows {

// Runs the line and waits for the interpreter to end; what it printed (standard output and
// error) is the result's output. Its exit status is not examined: a copy onto drive C is
// checked afterwards, and a target that does not then hold the source's bytes is a failed write.
CommandResult runShellCommand(std::string_view line, const std::filesystem::path& driveC);

// The names a "copy SOURCE TARGET" line copies, when it is one (switches and redirections
// left out); empty otherwise.
struct CopyNames {
    std::string source;
    std::string target;
};
std::optional<CopyNames> copyNames(std::string_view line);

}  // namespace platform::windows
