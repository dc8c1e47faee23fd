// Writes on POSIX: a temporary file beside the target, given the target's permissions,
// owner and attributes, flushed and renamed over it in the directory held open.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.hpp"
#include "platform/posix/drive_c/drive_c.hpp"
#include "platform/posix/file_attributes.hpp"
#include "platform/posix/file_handle.hpp"
#include "platform/posix/safe_path.hpp"
#include "platform/posix/temporaries.hpp"

namespace platform {

namespace fs = std::filesystem;
using posix::copyAttributes;
using posix::createTemporary;
using posix::fsyncRetrying;
using posix::syncDirectory;

namespace {

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

namespace {

// Where the target's name ends up: the program's own scratch name is replaced as a name; any
// other target where its links end. Every link on the way must be this user's or root's.
FileError locateTarget(const fs::path& target, const WriteOptions& options,
                       posix::SafePlace& place) {
    FileError error =
        posix::walkSafePath(target, options.scratch ? Links::Own : Links::Follow, place);
    if (error == FileError::FileNotFound) {
        error = FileError::PathNotFound;  // the target's own absence is no error: a folder's is
    }
    if (error == FileError::None && place.leaf.empty()) {
        error = FileError::AccessError;  // an open file of /proc has no name to replace
    }
    return error;
}

// What stands at the name, if anything (existing), and whether it may be replaced. mode is
// what the new file gets at once: an existing target's own (without set-id bits), the usual
// permissions for a new one, the owner's alone for ownerOnly and scratch files.
FileError checkTarget(const posix::SafePlace& place, const WriteOptions& options,
                      std::optional<struct stat>& existing, mode_t& mode) {
    FileError error = FileError::None;
    mode = 0666 & ~currentUmask();
    struct stat st {};
    if (posix::statAt(place, st)) {
        existing = st;
        if (S_ISLNK(st.st_mode) && !options.scratch) {
            // The name turned into a link after the walk: not followed now.
            error =
                posix::trustedOwner(st.st_uid) ? FileError::AccessError : FileError::ForeignLink;
        } else if (S_ISDIR(st.st_mode) || (!options.scratch && !S_ISREG(st.st_mode)) ||
                   (!options.scratch && (st.st_mode & 0222) != 0 &&
                    posix::flagsRefuseReplacing(place.dir->fd, place.leaf))) {
            // A directory is refused, and so is a device or a pipe, which a file does not
            // replace; and a file that is append-only or immutable: the rename over it would
            // fail once other files of a switch are in place, so it is refused with the other
            // checks.
            error = FileError::AccessError;
        } else if (!options.scratch &&
                   ((st.st_mode & 0222) == 0 ||
                    ::faccessat(place.dir->fd, place.leaf.c_str(), W_OK, 0) != 0)) {
            // A read-only file is not replaced, not even by the superuser.
            error = (st.st_mode & 0222) == 0 ? FileError::AccessError : fileErrorFromErrno(errno);
        } else if (!options.scratch && st.st_nlink > 1) {
            // A rename would leave the other names with the old bytes: refused instead.
            error = FileError::HardLinked;
        } else if (!options.scratch && !options.ownerOnly && st.st_uid != ::geteuid() &&
                   ::geteuid() != 0) {
            // Only the superuser can give the new file another user's ownership.
            error = FileError::OtherOwner;
        }
        mode = st.st_mode & 0777;
    } else if (errno != ENOENT) {
        error = fileErrorFromErrno(errno);
    }
    if (options.ownerOnly || options.scratch) {
        mode = 0600;
    }
    if (options.atMost) {
        mode &= static_cast<mode_t>(*options.atMost) & 0777;
    }
    return error;
}

// Holds the checked target open in its directory until the commit, which compares the name
// with it; a name swapped while it was checked is refused.
FileError holdCheckedTarget(posix::SafePlace& place, const struct stat& existing) {
    place.dir->target =
        ::openat(place.dir->fd, place.leaf.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (place.dir->target < 0 || ::fstat(place.dir->target, &place.dir->checked) != 0 ||
        place.dir->checked.st_dev != existing.st_dev ||
        place.dir->checked.st_ino != existing.st_ino) {
        return FileError::AccessError;
    }
    return FileError::None;
}

// Gives the new file at fd its permissions and, when kept is the target it replaces, that
// file's owner, group and extended attributes, read from the checked file held open at
// checkedTarget.
FileError givePermissionsAndOwner(int fd, mode_t mode, const struct stat* kept, int checkedTarget) {
    if (kept != nullptr) {
        // Kept where this user may: the superuser always, another user their own groups.
        // Before fchmod, since a change of owner clears the set-id bits.
        const int ignored = ::fchown(fd, kept->st_uid, kept->st_gid);
        (void)ignored;
    }
    if (::fchmod(fd, mode) != 0) {
        return fileErrorFromErrno(errno);
    }
    // After fchmod: an access list sets the group bits from its mask itself. Read from the
    // file that was checked and is held open, whatever its name holds now.
    return kept != nullptr ? copyAttributes("/proc/self/fd/" + std::to_string(checkedTarget), fd)
                           : FileError::None;
}

}  // namespace

SafeWriter SafeWriter::create(const fs::path& target, FileError& error, WriteOptions options) {
    SafeWriter writer;
    posix::SafePlace place;
    std::optional<struct stat> existing;
    mode_t mode = 0;
    error = locateTarget(target, options, place);
    if (error == FileError::None) {
        error = checkTarget(place, options, existing, mode);
    }
    if (error == FileError::None && existing) {
        error = holdCheckedTarget(place, *existing);
    }
    if (error != FileError::None) {
        writer.pending_ = error;
        return writer;
    }
    std::string tempName;
    const int fd = createTemporary(place.dir->fd, place.leaf, tempName);
    if (fd < 0) {
        error = errno == ENOENT ? FileError::PathNotFound : fileErrorFromErrno(errno);
        writer.pending_ = error;
        return writer;
    }
    // Held while this writer lives: a later run removes only temporary files nobody holds.
    ::flock(fd, LOCK_EX | LOCK_NB);
    writer.handle_ = adoptDescriptor(fd);
    writer.dir_ = std::move(place.dir);
    writer.target_ = place.shown;
    writer.temp_ = place.shown.parent_path() / tempName;
    writer.flush_ = !options.scratch;
    const bool keep = existing && !options.scratch && !options.ownerOnly;
    error = givePermissionsAndOwner(fd, mode, keep ? &*existing : nullptr, writer.dir_->target);
    if (error != FileError::None) {
        writer.abandon();
        writer.pending_ = error;
    }
    return writer;
}

FileError posix::targetUnchanged(const FileHandle& dir, const fs::path& target) {
    struct stat st {};
    const std::string leaf = target.filename().string();
    const bool present = dir.target >= 0;
    if (::fstatat(dir.fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT && !present ? FileError::None : FileError::AccessError;
    }
    // The checked file is held open: no other file can have its inode number meanwhile.
    if (present && st.st_dev == dir.checked.st_dev && st.st_ino == dir.checked.st_ino) {
        return FileError::None;
    }
    return S_ISLNK(st.st_mode) && !posix::trustedOwner(st.st_uid) ? FileError::ForeignLink
                                                                  : FileError::AccessError;
}

namespace {

// Renames the writer's temporary file over its target, in the directory held open.
int renameInto(const FileHandle* dir, const fs::path& temp, const fs::path& target) {
    if (dir == nullptr) {
        return ::rename(temp.c_str(), target.c_str());
    }
    return ::renameat(dir->fd, temp.filename().c_str(), dir->fd, target.filename().c_str());
}

}  // namespace

FileError SafeWriter::flushBuffer() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(handle_->fd, buffer_.data() + done, buffer_.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            buffer_.clear();
            return fileErrorFromErrno(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
    return FileError::None;
}

FileError SafeWriter::stage() {
    if (image_) {
        return stageToImage();
    }
    if (!handle_) {
        return pending_ != FileError::None ? pending_ : FileError::DeviceIo;
    }
    if (staged_) {
        return FileError::None;
    }
    FileError result = pending_;
    if (result == FileError::None) {
        result = flushBuffer();
    }
    if (result == FileError::None && flush_ && fsyncRetrying(handle_->fd) != 0) {
        result = fileErrorFromErrno(errno);
    }
    if (result != FileError::None) {
        abandon();
        pending_ = result;
        return result;
    }
    staged_ = true;
    return FileError::None;
}

FileError SafeWriter::renameStaged() {
    // The descriptor (and its lock) stays open until the name is in place, and the name is
    // replaced only while it still holds what was checked.
    FileError result = dir_ ? posix::targetUnchanged(*dir_, target_) : FileError::None;
    if (result == FileError::None && renameInto(dir_.get(), temp_, target_) != 0) {
        result = fileErrorFromErrno(errno);
    }
    if (result != FileError::None) {
        abandon();
        pending_ = result;
        return result;
    }
    temp_.clear();
    const bool flushed = flush_;
    if (closeHandle(handle_) != 0 && !flushed) {
        result = fileErrorFromErrno(errno);  // unflushed bytes may be lost with the close
    }
    dir_.reset();
    staged_ = false;
    return result;
}

FileError SafeWriter::commit() {
    if (image_) {
        return commitToImage();
    }
    if (!handle_) {
        return pending_ != FileError::None ? pending_ : FileError::DeviceIo;
    }
    FileError result = stage();
    if (result == FileError::None) {
        result = renameStaged();
    }
    if (result == FileError::None && flush_) {
        syncDirectory(target_.parent_path());
    }
    return result;
}

FileError commitStaged(std::span<SafeWriter> writers, std::size_t& failed,
                       std::vector<std::size_t>& inPlace) {
    failed = writers.size();
    inPlace.clear();
    if (FileError error = FileError::None;
        SafeWriter::commitAllInDirectory(writers, failed, inPlace, error)) {
        return error;
    }
    // Inside an image every file is first copied in and compared, then each takes its
    // finished name, which a later run completes (all of them) if this one is killed
    // outright, and only then are they put in place.
    if (const FileError error = SafeWriter::stageAllInImage(writers, failed);
        error != FileError::None) {
        for (SafeWriter& writer : writers) {
            writer.abandon();
        }
        return error;
    }
    for (std::size_t i = 0; i < writers.size(); ++i) {
        if (writers[i].image_) {
            const FileError error = writers[i].finishImageStaging();
            if (error != FileError::None) {
                failed = i;
                for (SafeWriter& writer : writers) {
                    writer.abandon();
                }
                return error;
            }
        }
    }
    if (writers.size() > 1 && std::all_of(writers.begin(), writers.end(), [](const SafeWriter& w) {
            return w.image_ != nullptr;
        })) {
        return SafeWriter::placeAllInImage(writers, failed, inPlace);
    }
    std::vector<fs::path> dirs;
    for (std::size_t i = 0; i < writers.size(); ++i) {
        SafeWriter& writer = writers[i];
        const bool inImage = writer.image_ != nullptr;
        FileError error = writer.staged_ || inImage ? FileError::None : writer.stage();
        if (error == FileError::None) {
            if (inImage) {
                error = writer.placeInImage();
            } else {
                dirs.push_back(writer.target_.parent_path());
                error = writer.renameStaged();
            }
        }
        if (error != FileError::None) {
            failed = i;
            for (std::size_t rest = i; rest < writers.size(); ++rest) {
                writers[rest].abandon();
            }
            return error;
        }
        inPlace.push_back(i);
    }
    for (std::size_t i = 0; i < dirs.size(); ++i) {
        if (std::find(dirs.begin(), dirs.begin() + static_cast<std::ptrdiff_t>(i), dirs[i]) ==
            dirs.begin() + static_cast<std::ptrdiff_t>(i)) {
            syncDirectory(dirs[i]);
        }
    }
    return FileError::None;
}

void SafeWriter::abandon() {
    // Removed before the descriptor closes, so no other run takes it for a leftover meanwhile.
    if (!temp_.empty()) {
        if (dir_) {
            ::unlinkat(dir_->fd, temp_.filename().c_str(), 0);
        } else {
            ::unlink(temp_.c_str());
        }
        temp_.clear();
    }
    dir_.reset();
    closeHandle(handle_);
    buffer_.clear();
    staged_ = false;
    if (image_ && image_->staged) {
        abandonImageFile(image_->staging, image_->lock);
    }
    image_.reset();
}

}  // namespace platform
