#pragma once
// The free clusters of a FAT file system on a disk that is written in place: a disk that
// allocates its own clusters as they are first written (a virtual disk) grows by every
// cluster of the file system written for the first time. FAT32 keeps a hint of where to
// look for a free cluster next, and mtools allocates forward from it, so a pair copied in
// and the old one deleted, switch after switch, would take new clusters every time: the hint
// is set back to the start, so that the clusters the last switch freed are taken again. And
// free clusters are given back to the disk (punched out of its file, which qemu turns into a
// discard), so that what deleted files held does not stay allocated.

#include <cstdint>

namespace platform::posix {

// Sets the FAT32 next-free hint of the file system at offset to its first cluster; nothing
// for FAT12 and FAT16, which have none.
void rewindAllocation(int fd, std::uint64_t offset);

// Punches every run of free clusters of 64 KiB or more out of the file fd; false when the
// file system cannot be read or the file cannot punch holes.
bool releaseFreeClusters(int fd, std::uint64_t offset);

}  // namespace platform::posix
