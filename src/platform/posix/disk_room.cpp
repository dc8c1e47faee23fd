// The room in a directory: statvfs's free blocks (those kept for the superuser when the
// superuser runs) and free inodes, where the file system counts them.

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.hpp"
#include "platform/posix/file_handle.hpp"

namespace platform {

DiskRoom directoryRoom(const std::filesystem::path& dir) {
    struct statvfs fs {};
    if (::statvfs(dir.empty() ? "." : dir.c_str(), &fs) != 0) {
        return DiskRoom::unknown(fileErrorFromErrno(errno));
    }
    const bool root = ::geteuid() == 0;
    DiskRoom room;
    room.unitBytes = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
    room.freeBytes = std::uint64_t{root ? fs.f_bfree : fs.f_bavail} * room.unitBytes;
    // A file system that counts no inodes at all (btrfs, some network ones) has no such limit.
    if (fs.f_files != 0) {
        room.freeEntries = root ? fs.f_ffree : fs.f_favail;
    }
    return room;
}

}  // namespace platform
