#pragma once
// The process environment as the command interpreter shows it.

#include <string>
#include <string_view>

namespace platform::posix {

// One "NAME=value" entry in code page 437. The search path's elements are separated by ";"
// as the interpreter's own environment has them, instead of the ":" of this system.
std::string interpreterEntry(std::string_view entry);

}  // namespace platform::posix
