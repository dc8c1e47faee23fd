#pragma once
// The checks of a FAT file system that need nothing but its bytes, made before anything is
// written to it: its FAT copies agree, and every chain is sound (FatVolume::check). Each
// gives "" when it finds nothing, else what it found ("the copies of its FAT differ").

#include <cstdint>
#include <string>

#include "disk/fat_volume.hpp"

namespace platform {

// Whether every copy of the FAT of the file system at offset holds the bytes of the first,
// compared a piece at a time, and the first begins with the disk's media byte.
std::string fatCopiesProblem(const ImageRead& read, std::uint64_t offset);

// The FAT copies, then the file system read in place and every chain in it.
std::string fatFileSystemProblem(const ImageRead& read, std::uint64_t offset);

}  // namespace platform
