#pragma once
// The process environment as the command interpreter lists it.

#include <string>
#include <vector>

namespace platform::windows {

// "NAME=value" in code page 437, in the system's order; the hidden entries of the drives'
// working directories ("=C:=C:\...") are left out, as the interpreter's set leaves them out.
std::vector<std::string> environmentEntries();

}  // namespace platform::windows
