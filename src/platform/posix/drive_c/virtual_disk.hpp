#pragma once
// Drive C on a virtual disk in its emulator's own format (VirtualBox's VDI, VMware's VMDK, a
// dynamic VHD, QEMU's QCOW2), recognised by its content and handled through Debian's qemu
// tools.
//
// The disk is read through a raw copy: converted once (sparse: only the data the disk holds)
// into an unnamed file of this process, and again whenever the disk changed since.
//
// It is written in place where qemu-storage-daemon and FUSE can be had (disk_export.hpp):
// while it is held, the raw copy's name leads to the disk exported as a raw file, and mtools
// writes its files there as it would in a raw image; only the clusters that change are
// written, and the disk keeps its file, its identity and its options. The export ends when
// the hold does: the clusters the switch freed are given back first.
//
// Elsewhere (no FUSE, no daemon, a stream-optimised VMDK) the raw copy is written, and after
// files of it were replaced (at the end of a switch: both start-up files at once, see
// platform/drive_c_switch.hpp) it is converted back into a new disk of the same format and
// options beside the old one, with the old one's identity and compression, flushed, and
// renamed over it: the virtual disk is replaced whole or not at all.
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

// The disk's bytes for mtools while the disk is held (openVirtualDiskForWriting): the export
// of the disk (started here) or the raw copy, opened for writing.
int openVirtualDiskContent(const DiskImage& disk, FileError& error);

// Closes fd (from openVirtualDiskContent) as the hold ends: an export is ended with it.
void closeVirtualDiskContent(const std::filesystem::path& rawFile, int fd);

// Puts what was written into the raw copy rawFile back into its virtual disk, at once or,
// while a switch is open, when it ends; nothing to do for any other file. Called with the
// disk held.
FileError writeBackVirtualDisk(const std::filesystem::path& rawFile);

}  // namespace platform::posix
