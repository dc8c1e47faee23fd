// The lock files of this user's runs: one per place held, in a directory of this user's alone
// (the session's runtime directory, /run for the superuser, else one in /tmp), removed when
// the hold ends. A waiter that locks a file its holder has just removed sees that the name no
// longer leads to it and tries again on the name.

#include "platform/posix/user_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/posix/file_handle.hpp"

namespace platform::posix {

namespace fs = std::filesystem;

struct UserLockFile {
    int fd = -1;
    std::string name;
    std::string purpose;
    dev_t device = 0;  // of the place held
    ino_t inode = 0;
    UserLockFile() = default;
    UserLockFile(const UserLockFile&) = delete;
    UserLockFile& operator=(const UserLockFile&) = delete;
    ~UserLockFile() {
        if (fd >= 0) {
            ::unlink(name.c_str());  // while still locked: a waiter then sees it gone
            ::close(fd);
        }
    }
};

namespace {

// A directory of this user's that no other user can enter: made if missing, refused if it is
// a link, another user's, or open to others.
bool ownedPrivately(const std::string& dir, bool make) {
    if (make && ::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        return false;
    }
    return (st.st_mode & 077) == 0 || (make && ::chmod(dir.c_str(), 0700) == 0);
}

// Where this user's lock files are; empty, with why, when there is no such place.
std::string lockDirectory(std::string& why) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && ownedPrivately(runtime, false)) {
        std::string dir = std::string(runtime) + "/bootmenu";
        if (ownedPrivately(dir, true)) {
            return dir;
        }
    }
    if (::geteuid() == 0 && ownedPrivately("/run/bootmenu", true)) {
        return "/run/bootmenu";
    }
    std::string dir = "/tmp/bootmenu-" + std::to_string(::geteuid());
    if (ownedPrivately(dir, true)) {
        return dir;
    }
    why = "no lock of this user's can be kept: " + dir + " is not a directory of this user's alone";
    return {};
}

std::vector<std::weak_ptr<UserLockFile>>& heldPlaces() {
    static std::vector<std::weak_ptr<UserLockFile>> held;
    return held;
}

std::shared_ptr<UserLockFile> alreadyHeld(const struct stat& place, std::string_view purpose) {
    auto& held = heldPlaces();
    std::erase_if(held, [](const std::weak_ptr<UserLockFile>& entry) { return entry.expired(); });
    for (const auto& entry : held) {
        auto lock = entry.lock();
        if (lock && lock->device == place.st_dev && lock->inode == place.st_ino &&
            lock->purpose == purpose) {
            return lock;
        }
    }
    return nullptr;
}

std::string lockFileName(const std::string& dir, const struct stat& place,
                         std::string_view purpose) {
    char name[64];
    std::snprintf(name, sizeof name, "/%llx-%llx", static_cast<unsigned long long>(place.st_dev),
                  static_cast<unsigned long long>(place.st_ino));
    return dir + name + std::string(purpose) + ".lock";
}

// One try at the lock file: true while another run holds it.
bool tryLockFile(UserLockFile& lock, FileError& error, std::string& why) {
    int fd;
    do {
        fd =
            ::open(lock.name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = FileError::Locked;
        why = "no lock can be had: " + lock.name + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
        ::close(fd);  // its holder removed it as this run opened it: try the name again
        return true;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        st.st_nlink != 1 || (st.st_mode & 077) != 0) {
        ::close(fd);
        error = FileError::Locked;
        why = "no lock can be had: " + lock.name + " is not a lock file of this user's alone";
        return false;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            return true;
        }
        error = FileError::Locked;
        why = "no lock can be had: " + lock.name + ": " + std::strerror(err);
        return false;
    }
    // The holder before removes its file while it still holds it: locked, but gone.
    struct stat named {};
    if (::stat(lock.name.c_str(), &named) != 0 || named.st_dev != st.st_dev ||
        named.st_ino != st.st_ino) {
        ::close(fd);
        return true;
    }
    lock.fd = fd;
    error = FileError::None;
    return false;
}

}  // namespace

std::shared_ptr<UserLockFile> holdPlace(const fs::path& place, int waitMs, FileError& error,
                                        std::string& why, void (*notice)(void*), void* context,
                                        std::string_view purpose) {
    why.clear();
    struct stat st {};
    if (::stat(place.empty() ? "." : place.c_str(), &st) != 0) {
        error = fileErrorFromErrno(errno);
        return nullptr;
    }
    if (auto shared = alreadyHeld(st, purpose)) {
        error = FileError::None;
        return shared;
    }
    const std::string dir = lockDirectory(why);
    if (dir.empty()) {
        error = FileError::Locked;
        return nullptr;
    }
    auto lock = std::make_shared<UserLockFile>();
    lock->name = lockFileName(dir, st, purpose);
    lock->purpose = purpose;
    lock->device = st.st_dev;
    lock->inode = st.st_ino;
    error = waitWhileBusy(waitMs, notice, context,
                          [&](FileError& tried) { return tryLockFile(*lock, tried, why); });
    if (error != FileError::None || lock->fd < 0) {
        return nullptr;
    }
    heldPlaces().push_back(lock);
    return lock;
}

}  // namespace platform::posix
