#pragma once
// A virtual disk exported as a raw file through qemu's own block layer: qemu-storage-daemon
// (Debian's qemu-system-common) serves the disk over FUSE at a file of a private folder, and
// what is written to that file is written into the disk in place, cluster by cluster, with
// qemu's image lock held on it for as long as the export lasts. Clusters punched out of the
// file (fallocate) are given back to the disk (discard).
//
// The daemon is run by a small shell of its own, which this process talks to through a pipe:
// asked to stop, or finding the pipe closed because this process ended in any way (a signal,
// SIGKILL included), the shell waits for the programs still writing to the file (mtools runs
// this process started), stops the daemon, waits for it, and removes the file and its folder.

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "platform/files.hpp"

namespace platform::posix {

struct DiskExport {
    pid_t shell = -1;  // the shell that runs the daemon
    int toShell = -1;  // its standard input: "stop", or closed when this process ends
    int fromShell = -1;
    std::filesystem::path file;  // the disk as a raw file
    bool running() const { return shell > 0; }
};

// Why a disk cannot be exported here ("" when it can): /dev/fuse or the daemon missing.
std::string exportUnavailable();

// Exports disk (of qemu's format) as a raw file: writable, with qemu's image lock taken, or
// read-only, shared with a virtual machine that runs on it. Refused: Locked when a virtual
// machine (or another program) holds qemu's lock on a disk to be written, DiskNotReady when
// FUSE cannot be mounted here, MediaError when qemu cannot open the disk; why says why.
FileError startExport(const std::filesystem::path& disk, const std::string& format, bool writable,
                      DiskExport& exported, std::string& why);

// Flushes the disk, stops the daemon and waits until it and the file are gone. Every
// descriptor of this process on the file is to be closed first.
void stopExport(DiskExport& exported);

}  // namespace platform::posix
