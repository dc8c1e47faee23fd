#pragma once
// The process around the program: its environment, the locale's character set and the
// restart program that replaces it.

#include <string>
#include <string_view>

namespace platform::posix {

// Sets an environment variable, for the platform and for programs started later.
void setVariable(const char* name, const std::string& value);

// Code page 437 text in the character set of the locale in force: UTF-8, or plain ASCII
// stand-ins. Control codes are not turned into glyphs here; the caller chose what they become.
std::string localeText(std::string_view text);

// Replaces the process with program (a path, or a name looked up on PATH), its only argument
// the slot number. Returns only when the program could not be started, with the reason.
std::string startRestartProgram(const std::string& program, int slot);

}  // namespace platform::posix
