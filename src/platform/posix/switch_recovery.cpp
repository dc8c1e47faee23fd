// What a switch of several files in one directory leaves when its run is killed outright,
// ended whole by the next run that holds the directory (temporaries.hpp names the files).

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/posix/file_handle.hpp"
#include "platform/posix/temporaries.hpp"

namespace platform {

using posix::TemporaryKind;
using posix::TemporaryName;

namespace {

struct Left {
    std::string name;
    TemporaryName parsed;
};

enum class Holder { NotOurs, Nobody, LiveRun };

// Whether the name is this user's regular file (not a link), and whether a live run holds it
// (a writer holds its copy locked until it is in place).
Holder holderOf(int dirFd, const std::string& name) {
    const int fd =
        ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return Holder::NotOurs;
    }
    struct stat st {};
    Holder holder = Holder::NotOurs;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
        holder = ::flock(fd, LOCK_SH | LOCK_NB) == 0 ? Holder::Nobody : Holder::LiveRun;
    }
    ::close(fd);
    return holder;
}

bool sameFile(int dirFd, const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return ::fstatat(dirFd, a.c_str(), &sa, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstatat(dirFd, b.c_str(), &sb, AT_SYMLINK_NOFOLLOW) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The old file back under its name: over the new one where that is in place, or the second
// name alone dropped where the old file never left.
bool putBack(int dirFd, const Left& aside) {
    if (sameFile(dirFd, aside.name, aside.parsed.leaf)) {
        return ::unlinkat(dirFd, aside.name.c_str(), 0) == 0;
    }
    return ::renameat(dirFd, aside.name.c_str(), dirFd, aside.parsed.leaf.c_str()) == 0;
}

}  // namespace

void posix::finishInterruptedSwitch(int dirFd, const std::string& dir, std::string& done) {
    // A descriptor of its own: a dup() would share, and leave at the end, dirFd's position.
    const int listing = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* stream = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (stream == nullptr) {
        if (listing >= 0) {
            ::close(listing);
        }
        return;
    }
    std::vector<Left> ready;
    std::vector<Left> asides;
    std::vector<Left> undos;
    bool live = false;
    while (const dirent* entry = ::readdir(stream)) {
        Left left{entry->d_name, parseTemporaryName(entry->d_name)};
        const TemporaryKind kind = left.parsed.kind;
        if (kind != TemporaryKind::Ready && kind != TemporaryKind::Aside &&
            kind != TemporaryKind::Undo) {
            continue;
        }
        // A second name stands beside the file it was made of, which a switch never removes.
        struct stat leaf {};
        if (kind == TemporaryKind::Aside &&
            ::fstatat(dirFd, left.parsed.leaf.c_str(), &leaf, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        const Holder holder = holderOf(dirFd, left.name);
        live = live || (holder == Holder::LiveRun && kind != TemporaryKind::Aside);
        if (holder == Holder::NotOurs) {
            continue;
        }
        (kind == TemporaryKind::Ready   ? ready
         : kind == TemporaryKind::Aside ? asides
                                        : undos)
            .push_back(std::move(left));
    }
    ::closedir(stream);
    if (live || (ready.empty() && asides.empty() && undos.empty())) {
        return;
    }
    // The N-th copy of N is renamed last, after every copy before it was written and flushed:
    // with it there the set is whole, and the old files were kept aside before any went.
    const bool whole = undos.empty() && std::any_of(ready.begin(), ready.end(), [](const Left& r) {
                           return r.parsed.index == r.parsed.count;
                       });
    // Second names alone: every new file is in place, and only they were left to go.
    const bool finished = ready.empty() && undos.empty();
    bool failed = false;
    std::string placed;
    if (whole) {
        std::sort(ready.begin(), ready.end(),
                  [](const Left& a, const Left& b) { return a.parsed.index < b.parsed.index; });
        for (const Left& copy : ready) {
            if (::renameat(dirFd, copy.name.c_str(), dirFd, copy.parsed.leaf.c_str()) != 0) {
                failed = true;
                break;  // the rest stay for the next run, in their order
            }
            placed += (placed.empty() ? "" : " and ") + copy.parsed.leaf;
        }
    } else if (!finished) {
        for (const Left& aside : asides) {
            failed = !putBack(dirFd, aside) || failed;
        }
        for (const Left& copy : ready) {
            ::unlinkat(dirFd, copy.name.c_str(), 0);
        }
    }
    // The old files' second names go once every new file is in place; the undo mark last.
    if ((whole || finished) && !failed) {
        for (const Left& aside : asides) {
            ::unlinkat(dirFd, aside.name.c_str(), 0);
        }
    }
    if (!failed) {
        for (const Left& undo : undos) {
            ::unlinkat(dirFd, undo.name.c_str(), 0);
        }
    }
    fsyncRetrying(dirFd);
    if (whole && placed.empty()) {
        done = dir +
               ": a switch a killed run began could not be finished; its copies are kept "
               "for the next run";
    } else if (whole) {
        done = dir + ": a switch a killed run began was finished (" + placed +
               (failed ? " put in place, not all)" : " put in place)");
    } else if (finished) {
        done = dir +
               ": the old files of a finished switch, kept aside by a killed run, were "
               "removed";
    } else {
        done = dir + (failed ? ": the old files of a switch a killed run began were not all put "
                               "back"
                             : ": the unfinished copies a killed run left were removed; its "
                               "files are as they were");
    }
}

}  // namespace platform
