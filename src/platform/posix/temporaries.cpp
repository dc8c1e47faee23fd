// The program's own temporary files beside their targets: made so that no link or existing
// file is ever written through, and removed by a later run when a killed one left them.

#include "platform/posix/temporaries.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "platform/files.hpp"
#include "platform/posix/file_handle.hpp"
#include "platform/user_notes.hpp"
#include "text/ascii.hpp"

namespace platform {

namespace fs = std::filesystem;
using posix::fsyncRetrying;
using posix::openRetrying;
using posix::orDot;

namespace {

// The program's temporary files are named ".bootmenu~NAME.XXXXXX" beside their target, so a
// later run can tell them from the user's files.
constexpr std::string_view kTempPrefix = ".bootmenu~";
constexpr std::size_t kTempSuffix = 7;  // ".XXXXXX"

bool isTemporaryName(std::string_view name) {
    if (name.size() <= kTempPrefix.size() + kTempSuffix || !name.starts_with(kTempPrefix)) {
        return false;
    }
    const std::string_view suffix = name.substr(name.size() - kTempSuffix);
    if (suffix[0] != '.') {
        return false;
    }
    for (const char c : suffix.substr(1)) {
        if (!isAsciiLetter(c) && !(c >= '0' && c <= '9')) {
            return false;
        }
    }
    return true;
}

}  // namespace

int posix::createTemporary(int dir, const std::string& leaf, std::string& name) {
    static unsigned counter = 0;
    constexpr std::string_view kDigits = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        auto seed = static_cast<unsigned long long>(now.tv_nsec) ^
                    (static_cast<unsigned long long>(::getpid()) << 20) ^ (++counter * 7919ULL);
        // Appended piece by piece: "." + std::string trips a false -Wrestrict in GCC 12 at -O3.
        name = kTempPrefix;
        name += leaf.substr(0, 200);
        name += '.';
        for (int i = 0; i < 6; ++i) {
            name += kDigits[seed % kDigits.size()];
            seed /= kDigits.size();
        }
        int fd;
        do {
            fd = ::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0600);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

int removeLeftoverTemporaries(const fs::path& dir) {
    const int dirFd = openRetrying(orDot(dir), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        return 0;
    }
    // A switch of a pair that a killed run began is ended whole first.
    std::string done;
    posix::finishInterruptedSwitch(dirFd, dir.empty() ? std::string(".") : dir.string(), done);
    if (!done.empty()) {
        noteForUser(done);
    }
    DIR* stream = ::fdopendir(::dup(dirFd));
    if (stream == nullptr) {
        ::close(dirFd);
        return 0;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(stream)) {
        if (isTemporaryName(entry->d_name)) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(stream);
    int removed = 0;
    for (const std::string& name : names) {
        // A regular file of this user's, not a link, that no live writer holds.
        const int fd = ::openat(dirFd, name.c_str(),
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat now {};
            // Still the same file under that name when it goes.
            if (::fstatat(dirFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                now.st_dev == st.st_dev && now.st_ino == st.st_ino &&
                ::unlinkat(dirFd, name.c_str(), 0) == 0) {
                ++removed;
            }
        }
        ::close(fd);
    }
    if (removed > 0) {
        fsyncRetrying(dirFd);
        if (done.empty()) {
            noteForUser((dir.empty() ? std::string(".") : dir.string()) +
                        ": the unfinished copies a killed run left were removed; its files are "
                        "as they were");
        }
    }
    ::close(dirFd);
    return removed;
}

}  // namespace platform
