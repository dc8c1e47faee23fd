#pragma once
// Drive C on a virtual disk in its emulator's own format (VirtualBox's VDI, VMware's VMDK, a
// dynamic VHD, QEMU's QCOW2), recognised by its content and handled through Debian's qemu-img.
//
// The disk is read through a raw copy: converted once (sparse: only the data the disk holds)
// into an unnamed file of this process, and again whenever the disk changed since. mtools
// reads and writes that copy as it would a raw image. After files of it were replaced (at
// the end of a switch: both start-up files at once, see platform/drive_c_switch.hpp), the
// copy is converted back into a new disk of the same format and options beside the old one,
// flushed, and renamed over it: the virtual disk is replaced whole or not at all.
//
// A fixed VHD is a raw disk with a footer, and stays a raw image.

#include <filesystem>
#include <string>

#include "platform/files.hpp"

namespace platform::posix {

// The file the tools work on for file: a virtual disk's raw copy, made (or made again) here;
// file itself when it is not a virtual disk. A disk qemu-img cannot read is MediaError, and
// qemu-img missing is DiskNotReady, with a note saying so.
FileError rawViewOf(std::filesystem::path& file);

// Whether file is the raw copy of a virtual disk.
bool isVirtualDiskCopy(const std::filesystem::path& file);

// The virtual disk behind the raw copy rawFile, opened to be held while it is written. Refused
// (with the reason noted) when the disk cannot be written whole as one file again (a backing
// file, snapshots, data in other files: AccessError) or is in use (qemu-img's image lock, or
// another program with it open: Locked). A disk that changed since its copy was made is
// copied again first.
int openVirtualDiskForWriting(const std::filesystem::path& rawFile, FileError& error);

// Puts what was written into the raw copy rawFile back into its virtual disk, at once or,
// while a switch is open, when it ends; nothing to do for any other file. Called with the
// disk held.
FileError writeBackVirtualDisk(const std::filesystem::path& rawFile);

}  // namespace platform::posix
