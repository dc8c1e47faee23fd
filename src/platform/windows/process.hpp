#pragma once
// The process around the program: its environment, its messages in the console's code page
// and the restart program started after it.

#include <string>
#include <string_view>

namespace platform::windows {

// Sets an environment variable, for the platform and for programs started later.
void setVariable(const char* name, const std::string& value);

// Code page 437 text in the code page of the console (or of the system, where output is not
// a console).
std::string localeText(std::string_view text);

// Runs program (a path, or a name looked up on PATH) with the slot number as its only
// argument, waits for it and ends this process with its exit status, as a program that
// replaced this one would. Returns only when the program could not be started, with the reason.
std::string startRestartProgram(const std::string& program, int slot);

}  // namespace platform::windows
