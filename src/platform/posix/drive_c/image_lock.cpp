// Drive C inside a disk image held for writing: the flock of this process on the open image,
// shared by every lock the process takes on it, refused while an emulator or another program
// holds the image, and waited for while another run of this program does.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/posix/drive_c/block_device.hpp"
#include "platform/posix/drive_c/drive_c.hpp"
#include "platform/posix/drive_c/virtual_disk.hpp"
#include "platform/posix/file_handle.hpp"

namespace platform {

namespace fs = std::filesystem;

// What one process holds of one image: the descriptor its flock is on and, for a virtual
// disk, its raw copy's; shared by every lock of the process on that image.
struct ImageLockShare {
    int fd = -1;       // what is held and locked: the image, the device, the virtual disk
    int content = -1;  // a virtual disk's raw copy, opened for writing; -1 for the others
    dev_t device = 0;  // what disk.file names, by which a second lock finds this one
    ino_t inode = 0;
    DiskImage disk;
    bool changed = false;  // a change was begun under this hold: leftovers are finished
    ImageLockShare() = default;
    ImageLockShare(const ImageLockShare&) = delete;
    ImageLockShare& operator=(const ImageLockShare&) = delete;
    ~ImageLockShare() {
        if (posix::isVirtualDiskCopy(disk.file)) {
            posix::closeVirtualDiskContent(disk.file, content);
        } else if (content >= 0) {
            ::close(content);
        }
        if (fd >= 0) {
            ::close(fd);  // closing the only descriptor releases the flock
        }
    }
};

namespace {

// The images this process holds now, so that a second lock on one of them shares the first.
std::vector<std::weak_ptr<ImageLockShare>>& heldImages() {
    static std::vector<std::weak_ptr<ImageLockShare>> held;
    return held;
}

std::shared_ptr<ImageLockShare> alreadyHeld(const struct stat& st) {
    auto& held = heldImages();
    std::erase_if(held, [](const std::weak_ptr<ImageLockShare>& entry) { return entry.expired(); });
    for (const auto& entry : held) {
        auto image = entry.lock();
        if (image && image->device == st.st_dev && image->inode == st.st_ino) {
            return image;
        }
    }
    return nullptr;
}

// A virtual disk without write permission in its mode is read-only as a raw image is, whoever
// runs the program: the disk itself is held open here, its raw copy has a mode of its own.
FileError refuseWithoutWritePermission(int fd, const fs::path& disk, std::string* why) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || (st.st_mode & 0222) != 0) {
        return FileError::None;
    }
    if (why != nullptr) {
        *why = disk.string() + " has no write permission in its mode; nothing was written";
    }
    return FileError::AccessError;
}

// One attempt at the image's lock: held, Locked, or an error. joined tells a lock this
// process held already; running, that what refuses the image is no other run of this
// program's switch (an emulator's record lock, a program holding it open), which no wait ends.
std::shared_ptr<ImageLockShare> tryImageLock(const DiskImage& disk, FileError& error, bool& joined,
                                             bool& running, std::string* why) {
    joined = false;
    running = false;
    struct stat named {};
    if (::stat(disk.file.c_str(), &named) == 0) {
        if (auto shared = alreadyHeld(named)) {
            error = FileError::None;
            joined = true;
            return shared;
        }
    }
    auto image = std::make_shared<ImageLockShare>();
    image->device = named.st_dev;
    image->inode = named.st_ino;
    image->disk = disk;
    int& fd = image->fd;
    // A virtual disk is held as itself, not its raw copy; a block device only when no file
    // system on it is mounted and no other program uses it.
    if (posix::isVirtualDiskCopy(disk.file)) {
        fd = posix::openVirtualDiskForWriting(disk.file, error);
    } else if (posix::isBlockDevice(disk.file)) {
        fd = posix::openBlockDeviceForWriting(disk.file, error);
    } else {
        error = openImageFile(disk, true, fd);
        if (error == FileError::None) {
            error = posix::refuseLoopBacked(fd, disk.offset, disk.file);
        }
    }
    if (error == FileError::None && fd >= 0 && posix::isVirtualDiskCopy(disk.file)) {
        error = refuseWithoutWritePermission(fd, posix::virtualDiskBehind(disk.file), why);
    }
    if (error != FileError::None && fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    if (error != FileError::None || fd < 0) {
        running = true;  // nothing that a wait changes
        if (why != nullptr && error == FileError::AccessError && (named.st_mode & 0222) == 0) {
            *why = posix::virtualDiskBehind(disk.file).string() +
                   " has no write permission in its mode; nothing was written";
        }
        return nullptr;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    const int flockError = rc == 0 ? 0 : errno;
    // A flock that no writer of the image holds is a reader's (anyone who may read the image
    // can take one): it neither stalls nor stops the switch, which this user's runs already
    // keep apart by their own lock (user_lock.cpp).
    // Another run's switch is waited for; any other writer holding its flock is refused.
    std::string writer;
    bool writerPassing = false;
    if (flockError == EWOULDBLOCK && !(writer = imageHolder(fd, &writerPassing)).empty()) {
        error = FileError::Locked;
        running = !writerPassing;
        if (why != nullptr) {
            *why = disk.file.string() + " is locked by " + writer + "; close it first";
        }
        return nullptr;
    }
    if (flockError != 0 && flockError != EWOULDBLOCK) {
        error = fileErrorFromErrno(flockError);
        running = true;
        if (why != nullptr) {
            *why = disk.file.string() + ": no lock can be had (" + std::strerror(flockError) +
                   "); nothing was written";
        }
        return nullptr;
    }
    // Emulators hold record locks on the images they run; any of them refuses the image.
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
#ifdef F_OFD_GETLK
    const int query = F_OFD_GETLK;
#else
    const int query = F_GETLK;
#endif
    bool passing = false;
    std::string holder = imageHolder(fd, &passing);
    bool recordLocked = false;
    if (::fcntl(fd, query, &probe) == 0 && probe.l_type != F_UNLCK) {
        recordLocked = true;
        if (holder.empty()) {
            holder = "another program";
        }
    }
    // Others hold it open without any lock (DOSBox): what they cache would overwrite ours.
    // Another run reading the image (its mtools) is waited for, as its lock would be.
    if (!holder.empty()) {
        error = FileError::Locked;
        running = recordLocked || !passing;
        if (why != nullptr) {
            *why = disk.file.string() + " is open in " + holder + "; close it first";
        }
        return nullptr;
    }
    // A virtual disk is held above; mtools and the checks work on its raw copy.
    if (posix::isVirtualDiskCopy(disk.file)) {
        image->content = posix::openVirtualDiskContent(disk, error);
        if (error != FileError::None) {
            running = true;
            return nullptr;
        }
        // Written in place, the disk's name now leads to its export: later locks find it so.
        struct stat now {};
        if (::fstat(image->content, &now) == 0) {
            image->device = now.st_dev;
            image->inode = now.st_ino;
        }
    }
    heldImages().push_back(image);
    error = FileError::None;
    return image;
}

}  // namespace

bool heldByThisProcess(const fs::path& file) {
    struct stat named {};
    return ::stat(file.c_str(), &named) == 0 && alreadyHeld(named) != nullptr;
}

ImageWriteLock ImageWriteLock::take(const DiskImage& disk, FileError& error, std::string* why) {
    ImageWriteLock lock;
    bool running = false;
    lock.held_ = tryImageLock(disk, error, lock.joined_, running, why);
    return lock;
}

ImageWriteLock ImageWriteLock::wait(const DiskImage& disk, int waitMs, FileError& error,
                                    void (*notice)(void*), void* context, std::string* why) {
    ImageWriteLock lock;
    std::string reason;
    error = waitWhileBusy(waitMs, notice, context, [&](FileError& tried) {
        bool running = false;
        reason.clear();
        lock.held_ = tryImageLock(disk, tried, lock.joined_, running, &reason);
        // Another run's switch ends soon; an emulator running from the image does not.
        return tried == FileError::Locked && !running;
    });
    if (why != nullptr && error != FileError::Interrupted) {
        *why = std::move(reason);
    }
    return lock;
}

int ImageWriteLock::fd() const {
    if (!held_) {
        return -1;
    }
    return held_->content >= 0 ? held_->content : held_->fd;
}

bool ImageWriteLock::firstChange() const {
    return held_ && !std::exchange(held_->changed, true);
}

const DiskImage& ImageWriteLock::disk() const {
    static const DiskImage none{};
    return held_ ? held_->disk : none;
}

FileError ImageWriteLock::sync() const {
    int rc;
    do {
        rc = ::fsync(fd());
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? FileError::None : fileErrorFromErrno(errno);
}

namespace {

// Whether the kernel grants a write lease on the image, which it does only while no other
// descriptor anywhere has the file open: then no process needs to be looked for. The lease
// is given back at once.
bool openNowhereElse(int imageFd) {
#ifdef F_SETLEASE
    // Another process opening the image while the lease is held makes the kernel signal its
    // holder (SIGIO, which would end the program): the lease is given back at once anyway.
    static const bool ignored = std::signal(SIGIO, SIG_IGN) != SIG_ERR;
    (void)ignored;
    if (::fcntl(imageFd, F_SETLEASE, F_WRLCK) == 0) {
        ::fcntl(imageFd, F_SETLEASE, F_UNLCK);
        return true;
    }
#endif
    (void)imageFd;
    return false;  // held elsewhere, or leases not to be had here: look
}

}  // namespace

std::string imageHolder(int imageFd, bool* passing) {
    if (passing != nullptr) {
        *passing = false;
    }
    struct stat image {};
    if (openNowhereElse(imageFd) || ::fstat(imageFd, &image) != 0) {
        return {};
    }
    // Only a writer's cache can overwrite what a switch writes.
    const auto holder = posix::findHolder(posix::HeldFile{image.st_dev, image.st_ino, {}, true});
    if (!holder) {
        return {};
    }
    // What another run of this program starts to read or check the image lets it go soon.
    static constexpr std::string_view kPassing[] = {
        "bootmenu", "mtype", "mcopy", "mdir", "mren", "mdel", "mattrib", "fsck.fat", "qemu-img"};
    if (passing != nullptr) {
        *passing = std::find(std::begin(kPassing), std::end(kPassing), holder->program) !=
                   std::end(kPassing);
    }
    return (holder->program.empty() ? std::string("a program") : holder->program) + " (process " +
           std::to_string(holder->pid) + ")";
}

}  // namespace platform
