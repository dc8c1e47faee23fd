#pragma once
// An open file on POSIX is its descriptor; FileReader and SafeWriter hold it as a FileHandle.
// The errno values of failed calls map onto the program's file errors here, and the calls
// the file layer retries when a signal interrupts them are here too.

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <memory>

#include "platform/files.hpp"

namespace platform {

struct FileHandle {
    int fd = -1;
    // A writer's directory also keeps what stood at the target's name when it was checked,
    // held open (O_PATH) so that its inode number cannot go to another file, so that a name
    // swapped since is not replaced.
    int target = -1;
    struct stat checked {};
};

// A handle that owns fd; none when fd is negative.
inline FileHandlePtr adoptDescriptor(int fd) {
    return FileHandlePtr(fd >= 0 ? new FileHandle{fd, -1, {}} : nullptr);
}

// Closes the descriptor and drops the handle: the result of close() (0, or -1 with errno).
// close() is not retried: on EINTR the descriptor is already gone.
int closeHandle(FileHandlePtr& handle);

FileError fileErrorFromErrno(int err);

namespace posix {

// The directory as open() takes it: "." for the working directory's empty path.
const char* orDot(const std::filesystem::path& dir);
// open() and fsync(), tried again when a signal interrupts them.
int openRetrying(const char* path, int flags, mode_t mode = 0);
int fsyncRetrying(int fd);
// Makes a rename or removal in dir durable. A file system that cannot sync a directory
// is not an error: the change itself has been made.
void syncDirectory(const std::filesystem::path& dir);
// The version of a file that st describes (see FileStamp).
FileStamp stampFrom(const struct stat& st);

}  // namespace posix

}  // namespace platform
