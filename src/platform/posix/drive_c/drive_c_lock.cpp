// What one writer holds: the slot directory (the working directory) first, then drive C, each
// by a lock file of this user's (user_lock.cpp), and a disk image also by its own write lock
// (image_lock.cpp), which the writers into it share. Always in this order, so two writers
// never wait for each other crosswise.

#include <memory>
#include <string>

#include "platform/posix/drive_c/drive_c.hpp"
#include "platform/posix/drive_c/virtual_disk.hpp"
#include "platform/posix/user_lock.hpp"
#include "platform/user_notes.hpp"

namespace platform {

namespace fs = std::filesystem;

struct DriveCLockState {
    std::shared_ptr<posix::UserLockFile> slots;
    std::shared_ptr<posix::UserLockFile> driveC;
    ImageWriteLock image;
};

namespace {

struct OnceNotice {
    void (*notice)(void*);
    void* context;
    bool told = false;
    static void call(void* self) {
        auto* const once = static_cast<OnceNotice*>(self);
        if (!once->told) {
            once->told = true;
            once->notice(once->context);
        }
    }
};

// Held, or refused: a reason other than another run's hold is noted, and so is the outcome.
std::shared_ptr<posix::UserLockFile> hold(const fs::path& place, int waitMs, FileError& error,
                                          void (*notice)(void*), void* context) {
    std::string why;
    auto lock = posix::holdPlace(place, waitMs, error, why, notice, context);
    if (!why.empty() && error == FileError::Locked) {
        noteForUser(why + "; nothing was changed");
    }
    return lock;
}

}  // namespace

DriveCLock DriveCLock::take(const fs::path& driveC, int waitMs, FileError& error,
                            void (*notice)(void*), void* context) {
    return takeLocks(driveC, waitMs, error, notice, context, true);
}

DriveCLock DriveCLock::takeToRead(const fs::path& driveC, int waitMs, FileError& error,
                                  void (*notice)(void*), void* context) {
    return takeLocks(driveC, waitMs, error, notice, context, false);
}

DriveCLock DriveCLock::takeLocks(const fs::path& driveC, int waitMs, FileError& error,
                                 void (*givenNotice)(void*), void* givenContext, bool writes) {
    // One notice for the whole wait, however many of the locks it waits for.
    OnceNotice once{givenNotice, givenContext};
    void (*const notice)(void*) = givenNotice != nullptr ? OnceNotice::call : nullptr;
    void* const context = &once;
    DriveCLock lock;
    auto state = std::make_shared<DriveCLockState>();
    error = FileError::None;
    state->slots = hold({}, waitMs, error, notice, context);
    if (!state->slots) {
        return lock;
    }
    if (isDirectory(driveC)) {
        state->driveC = hold(driveC, waitMs, error, notice, context);
        if (state->driveC) {
            lock.hold_ = std::move(state);
        }
        return lock;
    }
    const ImageLookup image = findDiskImage(driveC);
    if (!image.isImage || image.error != FileError::None) {
        error = image.isImage ? image.error : FileError::PathNotFound;
        if (!writes) {
            // No drive C to read is the reader's own failure: the slot directory is held.
            error = FileError::None;
            lock.hold_ = std::move(state);
        }
        return lock;
    }
    // A virtual disk is held as itself, not as the raw view the tools write (an export's file
    // or a copy, which another disk's view may have the identity of once this one is gone).
    state->driveC = hold(posix::virtualDiskBehind(image.disk.file), waitMs, error, notice, context);
    if (!state->driveC || !writes) {
        if (state->driveC) {
            lock.hold_ = std::move(state);
        }
        return lock;
    }
    // A refusal that is not another run's switch is left to the copies, which say why.
    std::string why;
    state->image = ImageWriteLock::wait(image.disk, waitMs, error, notice, context, &why);
    if (state->image.held()) {
        lock.hold_ = std::move(state);
    } else if (error == FileError::Locked) {
        if (!why.empty()) {
            noteForUser(why);
        }
    } else if (error != FileError::Interrupted) {
        error = FileError::None;
    }
    return lock;
}

}  // namespace platform
