#pragma once
// Names opened without following a symbolic link that another user owns. A path is walked
// part by part through directory descriptors; a link on the way is followed only when this
// user or root owns it, so a link planted in a directory another user can write leads
// nowhere. The last part is then opened with O_NOFOLLOW in its directory: a name swapped for
// a link after the walk is walked again instead of being followed.

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <string>

#include "platform/posix/file_handle.hpp"

namespace platform::posix {

// Where a name ends up: its directory, held open (O_PATH), and its last part in it. An empty
// leaf: dir is the file itself, reached through a link of the proc file system.
struct SafePlace {
    FileHandlePtr dir;
    std::string leaf;
    std::filesystem::path shown;  // the path as walked, links resolved, for the caller's records
};

// A link this user or root owns is followed.
bool trustedOwner(uid_t owner);

// Walks path from the working directory (or from the root). last: Follow follows a link at
// the last part too, Own stops at it. ForeignLink for a link another user owns.
FileError walkSafePath(const std::filesystem::path& path, Links last, SafePlace& place);

// Opens path, found as walkSafePath finds it with Links::Follow, with flags | O_NOFOLLOW |
// O_CLOEXEC; -1 with the error. place, when given, receives where the name was opened.
int openSafePath(const std::filesystem::path& path, int flags, mode_t mode, FileError& error,
                 SafePlace* place = nullptr);

// Whether a regular file with other names (hard links) may be used from dir: another name
// of it may have been made by whoever can write the directory (where the kernel lets anyone
// link any file) and stand for a file that user could not read or write. Refused in a
// world-writable directory, and in another user's directory unless the file is theirs.
bool hardLinksAllowed(const struct stat& st, int dir);

// Opens the name found, with flags | O_NOFOLLOW | O_CLOEXEC; -1 with errno.
int openAt(const SafePlace& place, int flags, mode_t mode = 0);

// What the name is in dir, not following a link there; false with errno when it fails.
bool statAt(const SafePlace& place, struct stat& st);

// Whether a writer's target name still holds what was checked when the writer was made (or
// still nothing), in the writer's directory dir; a name swapped for a link or another file
// since is not replaced.
FileError targetUnchanged(const FileHandle& dir, const std::filesystem::path& target);

}  // namespace platform::posix
