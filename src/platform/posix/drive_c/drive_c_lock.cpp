// Drive C held for one switch: a directory by a flock on the directory itself, a disk image by
// its own write lock (image_lock.cpp), each waited for while another run holds it.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/posix/drive_c/drive_c.hpp"
#include "platform/posix/file_handle.hpp"
#include "platform/user_notes.hpp"

namespace platform {

namespace fs = std::filesystem;

struct DriveCLockState {
    int dirFd = -1;
    ImageWriteLock image;
    DriveCLockState() = default;
    DriveCLockState(const DriveCLockState&) = delete;
    DriveCLockState& operator=(const DriveCLockState&) = delete;
    ~DriveCLockState() {
        if (dirFd >= 0) {
            ::close(dirFd);
        }
    }
};

DriveCLock DriveCLock::take(const fs::path& driveC, int waitMs, FileError& error,
                            void (*notice)(void*), void* context) {
    DriveCLock lock;
    auto hold = std::make_shared<DriveCLockState>();
    error = FileError::None;
    if (!isDirectory(driveC)) {
        const ImageLookup image = findDiskImage(driveC);
        if (!image.isImage || image.error != FileError::None) {
            error = image.isImage ? image.error : FileError::PathNotFound;
            return lock;
        }
        // A refusal that is not another run's switch is left to the copies, which say why.
        std::string why;
        hold->image = ImageWriteLock::wait(image.disk, waitMs, error, notice, context, &why);
        if (hold->image.held()) {
            lock.hold_ = std::move(hold);
        } else if (error == FileError::Locked) {
            if (!why.empty()) {
                noteForUser(why);
            }
        } else if (error != FileError::Interrupted) {
            error = FileError::None;
        }
        return lock;
    }
    // The directory itself is locked: nothing is created in it for the lock's sake.
    do {
        hold->dirFd =
            ::open(driveC.empty() ? "." : driveC.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (hold->dirFd < 0 && errno == EINTR);
    if (hold->dirFd < 0) {
        error = fileErrorFromErrno(errno);
        return lock;
    }
    error = waitWhileBusy(waitMs, notice, context, [&hold](FileError& tried) {
        int rc;
        do {
            rc = ::flock(hold->dirFd, LOCK_EX | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0 && errno == EWOULDBLOCK) {
            return true;
        }
        tried = rc == 0 ? FileError::None : fileErrorFromErrno(errno);
        return false;
    });
    if (error == FileError::None) {
        lock.hold_ = std::move(hold);
    }
    return lock;
}

}  // namespace platform
