// What a switch of several files in one directory leaves when its run is killed outright,
// ended whole by the next run that holds the directory: the names found here, the plan of what
// to do with them from switch_set.hpp.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/posix/file_handle.hpp"
#include "platform/posix/temporaries.hpp"
#include "platform/switch_set.hpp"

namespace platform {

namespace {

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
    std::vector<set::Found> found;
    while (const dirent* entry = ::readdir(stream)) {
        const set::SetName parsed = set::parseSetName(entry->d_name);
        if (parsed.kind == set::Kind::None) {
            continue;
        }
        set::Found one;
        one.name = entry->d_name;
        struct stat leaf {};
        one.leafThere = ::fstatat(dirFd, parsed.leaf.c_str(), &leaf, AT_SYMLINK_NOFOLLOW) == 0;
        if (parsed.kind == set::Kind::Aside && !one.leafThere) {
            continue;  // no set's: a switch never removes the file it keeps a second name of
        }
        const Holder holder = holderOf(dirFd, one.name);
        one.ours = holder != Holder::NotOurs;
        one.live = holder == Holder::LiveRun;
        one.sameAsLeaf = one.leafThere && sameFile(dirFd, one.name, parsed.leaf);
        found.push_back(std::move(one));
    }
    ::closedir(stream);
    const set::Plan plan = set::planRecovery(found);
    if (plan.outcome == set::Outcome::Nothing) {
        return;
    }
    done = set::carryOut(dir, plan, [dirFd](const set::Step& step) {
        return step.action == set::Action::Remove
                   ? ::unlinkat(dirFd, step.from.c_str(), 0) == 0
                   : ::renameat(dirFd, step.from.c_str(), dirFd, step.to.c_str()) == 0;
    });
    fsyncRetrying(dirFd);
}

}  // namespace platform
