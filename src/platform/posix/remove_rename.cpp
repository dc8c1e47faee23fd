// Removing and renaming names on POSIX, found as safe_path.hpp finds them, each change made
// durable in its directory.

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.hpp"
#include "platform/posix/file_handle.hpp"
#include "platform/posix/safe_path.hpp"

namespace platform {

namespace fs = std::filesystem;
using posix::syncDirectory;

// Links::Own stops the walk at the name itself, so a link is removed and its target stays. The
// unlink works from the directory the walk left open, so renaming a parent meanwhile cannot
// redirect it.
FileError removeFile(const fs::path& path, bool flush) {
    posix::SafePlace place;
    FileError error = posix::walkSafePath(path, Links::Own, place);
    if (error != FileError::None) {
        return error;
    }
    if (::unlinkat(place.dir->fd, place.leaf.c_str(), 0) != 0) {
        return fileErrorFromErrno(errno);
    }
    if (flush) {
        syncDirectory(path.parent_path());
    }
    return FileError::None;
}

// Both walks finish before anything changes, so a bad path on either side leaves both names as
// they were. An existing target is replaced in one step; a move to another file system fails.
FileError replaceFile(const fs::path& from, const fs::path& to) {
    posix::SafePlace source;
    posix::SafePlace target;
    FileError error = posix::walkSafePath(from, Links::Own, source);
    if (error == FileError::None) {
        error = posix::walkSafePath(to, Links::Own, target);
    }
    if (error != FileError::None) {
        return error;
    }
    if (::renameat(source.dir->fd, source.leaf.c_str(), target.dir->fd, target.leaf.c_str()) != 0) {
        return fileErrorFromErrno(errno);
    }
    syncDirectory(to.parent_path());
    // A move changes two directories; the new name's is flushed first.
    if (from.parent_path() != to.parent_path()) {
        syncDirectory(from.parent_path());
    }
    return FileError::None;
}

}  // namespace platform
