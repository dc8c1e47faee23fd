#pragma once
// The extended attributes a replacement keeps from the file it replaces.

#include <filesystem>

#include "platform/files.hpp"

namespace platform::posix {

// Gives the new file at fd the extended attributes of the file it replaces, and no access
// list the target did not have (a directory's default list would give it one). An attribute
// in the "security." namespace that cannot be set is left to the system, which labels new
// files itself; any other that cannot be kept refuses the replacement. from names the old
// file, held open, as /proc/self/fd/N.
FileError copyAttributes(const std::filesystem::path& from, int fd);

}  // namespace platform::posix
