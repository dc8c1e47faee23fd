#pragma once
// Drive C on a virtual disk in its emulator's own format (VirtualBox's VDI, VMware's VMDK, a
// dynamic VHD, QEMU's QCOW2, Hyper-V's VHDX, the last written in place only), recognised by
// its content and handled through Debian's qemu tools.
//
// Where qemu-storage-daemon and FUSE can be had (disk_export.hpp), the disk is read and
// written in place through its export as a raw file: read-only (shared with a virtual machine
// running on it) while it is read, writable while it is held, and the raw name that mtools
// and the checks use leads to that file. Only the clusters that change are written: the disk
// keeps its file, its identity and its options. The writable export ends when the hold does:
// the clusters the switch freed are given back first.
//
// Elsewhere (no FUSE, no daemon, a stream-optimised VMDK) the disk is read through a raw
// copy: converted once (sparse: only the data the disk holds) into an unnamed file of this
// process, and again whenever the disk changed since. That copy is written, and after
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

// The file the tools work on for file: a virtual disk's raw view (its export, or its raw
// copy), begun (or begun again) here; file itself when it is not a virtual disk. A disk qemu
// cannot read is MediaError, and qemu-img missing is DiskNotReady, with a note saying so.
FileError rawViewOf(std::filesystem::path& file);

// Whether file is the raw copy of a virtual disk.
bool isVirtualDiskCopy(const std::filesystem::path& file);
// The virtual disk behind the raw copy rawFile, as its messages name it; rawFile itself when
// it is no raw copy.
std::filesystem::path virtualDiskBehind(const std::filesystem::path& rawFile);

// The virtual disk behind the raw copy rawFile, opened to be held while it is written. Refused
// (with the reason noted) when the disk cannot be written whole as one file again (a backing
// file, snapshots, data in other files: AccessError) or is in use (qemu-img's image lock, or
// another program with it open: Locked). A disk that changed since its copy was made is
// copied again first.
int openVirtualDiskForWriting(const std::filesystem::path& rawFile, FileError& error);

// The disk's bytes for mtools while the disk is held (openVirtualDiskForWriting): the export
// of the disk (started here) or the raw copy, opened for writing.
int openVirtualDiskContent(const DiskImage& disk, FileError& error);

// Ends a hold of the disk behind rawFile (taken by openVirtualDiskForWriting, whether or not
// it got as far as openVirtualDiskContent), closing fd when it is one: a writable export is
// ended, and the disk exported again for reading.
void closeVirtualDiskContent(const std::filesystem::path& rawFile, int fd);

// Stops every export this process runs (before it is replaced by another program).
void endVirtualDiskExports();

// Puts what was written into the raw copy rawFile back into its virtual disk, at once or,
// while a switch is open, when it ends; nothing to do for any other file. Called with the
// disk held.
FileError writeBackVirtualDisk(const std::filesystem::path& rawFile);

}  // namespace platform::posix
