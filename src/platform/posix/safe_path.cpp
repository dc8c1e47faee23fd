/*
 * Resolves a path one part at a time, holding each directory open, so that a link on the way owned
 * by neither root nor the effective user ends the walk. The result is a SafePlace, an open
 * directory and a last name, on which openAt and statAt act without following a link at that name.
 * An empty leaf means the descriptor is the object itself, as happens behind a proc link.
 * openSafePath joins walk and open, and walks again when the name became a link in between.
 */
#include "platform/posix/safe_path.hpp"

#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string>
#include <utility>

namespace platform::posix {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxLinks = 40;  // links followed in one walk, as the kernel allows
constexpr int kMaxSwaps = 8;   // times the last part may turn into a link under an open
constexpr long kProcSuperMagic = 0x9fa0;

// Close-on-exec keeps these descriptors out of programs started later. Failures other than an
// interruption come back as -1 with errno set.
int openAtRetrying(int dir, const char* name, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::openat(dir, name, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// O_PATH needs no read permission on the directory, and the descriptor still serves as a base for
// the *at calls.
int openDirectory(const char* path) {
    return openAtRetrying(AT_FDCWD, path, O_PATH | O_DIRECTORY);
}

// The parts of path in order; an absolute path starts at the root.
void appendParts(std::deque<std::string>& parts, const fs::path& path, bool front) {
    // With front set, a link's parts go before those still waiting: "x/y" ahead of "c" gives x, y,
    // c.
    std::deque<std::string> more;
    for (const fs::path& part : path.relative_path()) {
        more.push_back(part.string());
    }
    if (!path.relative_path().empty() && path.string().back() == '/' && !more.empty() &&
        more.back().empty()) {
        // "dir/" names the directory itself (assign, not = ".", which GCC 12 warns of falsely
        // at -O3).
        more.back().assign(1, '.');
    }
    if (front) {
        parts.insert(parts.begin(), more.begin(), more.end());
    } else {
        parts.insert(parts.end(), more.begin(), more.end());
    }
}

// The text of the link open as fd (O_PATH | O_NOFOLLOW); false with errno when it fails.
bool readLink(int fd, const struct stat& st, std::string& text) {
    // readlinkat writes no terminator, so the returned length sets the final size: a 5-byte link
    // gets a 6-byte buffer cut back to 5. The empty name reads the link behind fd, the one whose
    // owner was checked.
    text.assign(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlinkat(fd, "", text.data(), text.size());
    if (length < 0) {
        return false;
    }
    text.resize(static_cast<std::size_t>(length));
    return true;
}

// Whether dir is on the proc file system, whose links are the kernel's own.
bool onProcFs(int dir) {
    struct statfs fs {};
    return ::fstatfs(dir, &fs) == 0 && fs.f_type == kProcSuperMagic;
}

}  // namespace

bool trustedOwner(uid_t owner) {
    return owner == 0 || owner == ::geteuid();
}

// place is filled only when the result is None. A relative path starts at the working directory.
FileError walkSafePath(const fs::path& path, Links last, SafePlace& place) {
    if (path.empty()) {
        return FileError::FileNotFound;
    }
    FileHandlePtr dir = adoptDescriptor(openDirectory(path.is_absolute() ? "/" : "."));
    if (!dir) {
        return fileErrorFromErrno(errno);
    }
    fs::path shown = path.is_absolute() ? fs::path("/") : fs::path();
    std::deque<std::string> parts;
    appendParts(parts, path, false);
    int links = 0;
    while (!parts.empty()) {
        std::string name = std::move(parts.front());
        parts.pop_front();
        const bool isLast = parts.empty();
        if ((name.empty() || name == ".") && !isLast) {
            continue;
        }
        if (name.empty()) {
            name.assign(1, '.');  // not = ".", which GCC 12 warns of falsely at -O3
        }
        // The last part is not looked at here: it may be missing or anyone's link, and the
        // caller's own call finds out.
        if (isLast && last == Links::Own) {
            place = SafePlace{std::move(dir), name, shown / name};
            return FileError::None;
        }
        // The link itself is opened, so the owner check and the reading of its text concern the
        // same object even if the name is swapped.
        FileHandlePtr entry =
            adoptDescriptor(openAtRetrying(dir->fd, name.c_str(), O_PATH | O_NOFOLLOW));
        if (!entry) {
            // Only the last part may be missing. A link to a missing file ends here too, with the
            // target's name as leaf.
            if (isLast && errno == ENOENT) {
                place = SafePlace{std::move(dir), name, shown / name};  // a file to be created
                return FileError::None;
            }
            return fileErrorFromErrno(errno);
        }
        struct stat st {};
        if (::fstat(entry->fd, &st) != 0) {
            return fileErrorFromErrno(errno);
        }
        if (S_ISLNK(st.st_mode)) {
            if (!trustedOwner(st.st_uid)) {
                return FileError::ForeignLink;
            }
            if (onProcFs(dir->fd)) {
                // /proc/self/fd/N and the like stand for an open file, not for their text:
                // the kernel follows them (/dev/stdout as the printer).
                FileHandlePtr through =
                    adoptDescriptor(openAtRetrying(dir->fd, name.c_str(), O_PATH));
                if (!through || ::fstat(through->fd, &st) != 0) {
                    return fileErrorFromErrno(errno);
                }
                if (isLast) {
                    place = SafePlace{std::move(through), "", shown / name};
                    return FileError::None;
                }
                if (!S_ISDIR(st.st_mode)) {
                    return fileErrorFromErrno(ENOTDIR);
                }
                dir = std::move(through);
                shown /= name;
                continue;
            }
            std::string text;
            // Counted over the whole walk, so links that point at each other end with ELOOP at the
            // 41st.
            if (++links > kMaxLinks) {
                return fileErrorFromErrno(ELOOP);
            }
            if (!readLink(entry->fd, st, text)) {
                return fileErrorFromErrno(errno);
            }
            const fs::path target = text;
            // A relative target goes on from dir, the directory that holds the link.
            if (target.is_absolute()) {
                dir = adoptDescriptor(openDirectory("/"));
                if (!dir) {
                    return fileErrorFromErrno(errno);
                }
                shown = "/";
            }
            if (text.empty()) {
                return FileError::FileNotFound;
            }
            appendParts(parts, target, true);
            continue;
        }
        if (isLast) {
            place = SafePlace{std::move(dir), name, shown / name};
            return FileError::None;
        }
        if (!S_ISDIR(st.st_mode)) {
            return fileErrorFromErrno(ENOTDIR);
        }
        dir = std::move(entry);
        // From "/a/b", ".." shows "/a"; from an empty path or one ending in "..", it is appended
        // instead.
        shown = name == ".." && shown.has_filename() && shown.filename() != ".."
                    ? shown.parent_path()
                    : shown / name;
    }
    // Reached when the parts run out without a last name, as for "/" alone.
    return FileError::FileNotFound;
}

// Returns the descriptor, or -1 with the reason in error; place may be null and is set only on
// success.
int openSafePath(const fs::path& path, int flags, mode_t mode, FileError& error, SafePlace* place) {
    for (int swaps = 0; swaps < kMaxSwaps; ++swaps) {
        SafePlace found;
        error = walkSafePath(path, Links::Follow, found);
        if (error != FileError::None) {
            return -1;
        }
        const int fd = openAt(found, flags, mode);
        if (fd >= 0) {
            if (place != nullptr) {
                *place = std::move(found);
            }
            return fd;
        }
        // openAt refuses a link at the last name with ELOOP, the one failure worth another walk.
        if (errno != ELOOP) {
            error = fileErrorFromErrno(errno);
            return -1;
        }
        // The last part is a link now: the next walk looks at whose it is.
    }
    error = fileErrorFromErrno(ELOOP);
    return -1;
}

// A regular file with several names is refused in a directory everyone can write to, and elsewhere
// unless the directory belongs to a trusted owner or to the file's owner.
bool hardLinksAllowed(const struct stat& st, int dir) {
    struct stat dirSt {};
    if (!S_ISREG(st.st_mode) || st.st_nlink <= 1 || ::fstat(dir, &dirSt) != 0) {
        return true;
    }
    if ((dirSt.st_mode & S_IWOTH) != 0) {
        return false;
    }
    return trustedOwner(dirSt.st_uid) || st.st_uid == dirSt.st_uid;
}

int openAt(const SafePlace& place, int flags, mode_t mode) {
    // An O_PATH descriptor cannot be read or written, so the file is reopened through its proc
    // entry. That entry is itself a link, hence no O_NOFOLLOW here.
    if (place.leaf.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(place.dir->fd);
        return openAtRetrying(AT_FDCWD, self.c_str(), flags & ~O_CREAT, mode);
    }
    return openAtRetrying(place.dir->fd, place.leaf.c_str(), flags | O_NOFOLLOW, mode);
}

bool statAt(const SafePlace& place, struct stat& st) {
    if (place.leaf.empty()) {
        return ::fstat(place.dir->fd, &st) == 0;
    }
    // A link at the name is reported as a link, so the caller can tell.
    return ::fstatat(place.dir->fd, place.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace platform::posix
