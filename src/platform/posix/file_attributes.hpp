#pragma once
// The extended attributes a replacement keeps from the file it replaces.

#include <filesystem>
#include <string>

#include "platform/files.hpp"

namespace platform::posix {

// Gives the new file at fd the extended attributes of the file it replaces, and no access
// list the target did not have (a directory's default list would give it one). An attribute
// in the "security." namespace that cannot be set is left to the system, which labels new
// files itself; any other that cannot be kept refuses the replacement. from names the old
// file, held open, as /proc/self/fd/N.
FileError copyAttributes(const std::filesystem::path& from, int fd);

// Whether the file's flags (append-only, immutable: chattr +a, +i) refuse renaming a new file
// over it or removing it, which no permission overrides, not even the superuser's. The file
// is leaf in the directory open at dir; the directory's own flags count as well. A file
// system without such flags refuses nothing here.
bool flagsRefuseReplacing(int dir, const std::string& leaf);

}  // namespace platform::posix
