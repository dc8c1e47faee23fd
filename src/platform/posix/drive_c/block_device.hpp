#pragma once
// A disk or a partition of this machine as drive C (a retro PC's card in a card reader, a USB
// stick): written only while nothing else uses it. A file system on it that is mounted, a
// program that holds it exclusively or simply has it open, each refuses it, with the reason
// noted for standard error.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.hpp"

namespace platform::posix {

bool isBlockDevice(const std::filesystem::path& path);

// What drive C can name as a disk: a regular file (an image) or a block device.
bool isDiskFile(const std::filesystem::path& path);

// A process other than this one that has a file open.
struct Holder {
    int pid = 0;
    std::string program;  // its name as the system shows it
    dev_t device = 0;     // for block devices: the one of them it has open
};

// What a holder is looked for by: a file's device and inode, or block devices' numbers.
struct HeldFile {
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<dev_t> blockDevices;  // when not empty, these instead of device and inode
    bool writersOnly = false;         // only descriptors open for writing count
};

// The first process found (among those this user may look into) that has the file open.
std::optional<Holder> findHolder(const HeldFile& file);

// The block device opened for replacing files of drive C, held exclusively (O_EXCL) as long
// as the descriptor is open. Refused with Locked while a file system on the disk or on one of
// its partitions is mounted, or another program holds or has open the disk or a partition.
// A device the user may not open is AccessError. Each refusal notes its reason.
int openBlockDeviceForWriting(const std::filesystem::path& device, FileError& error);

// Whether a loop device of this machine is backed by the image file open at imageFd, over the
// part of it from offset on (where drive C's file system starts). The kernel and a file system
// mounted through it cache that part and write it back later, so the image is refused like a
// mounted partition: the note names the mount point, or the loop device when nothing on it is
// mounted. Locked when so, None when no loop device covers it.
FileError refuseLoopBacked(int imageFd, std::uint64_t offset, const std::filesystem::path& named);

// Notes that a device could not be opened for lack of permission, and what to do about it.
void explainDeviceAccess(const std::filesystem::path& device);

}  // namespace platform::posix
