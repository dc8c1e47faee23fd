// The extended attributes (access lists among them) a replacement keeps from the file it
// replaces.

#include "platform/posix/file_attributes.hpp"

#include <cerrno>
#include <string>
#include <utility>
#include <vector>
#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include "platform/posix/file_handle.hpp"

namespace platform::posix {

namespace fs = std::filesystem;

namespace {

#ifdef __linux__
// The extended attributes of the file at path, a file held open and named by its descriptor
// (/proc/self/fd/N, which is followed to it; access lists are "system.posix_acl_access"),
// as names and values.
std::vector<std::pair<std::string, std::string>> readAttributes(const fs::path& path,
                                                                FileError& error) {
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string names;
    for (;;) {
        const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
        if (size < 0) {
            if (errno != ENOTSUP && errno != ENOSYS) {
                error = fileErrorFromErrno(errno);
            }
            return attributes;
        }
        names.assign(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::listxattr(path.c_str(), names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE) {  // ERANGE: the list grew meanwhile
            error = fileErrorFromErrno(errno);
            return attributes;
        }
    }
    for (std::size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        std::string value;
        ssize_t got = -1;
        do {
            const ssize_t size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
            if (size < 0) {
                break;
            }
            value.assign(static_cast<std::size_t>(size), '\0');
            got = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        } while (got < 0 && errno == ERANGE);
        if (got < 0) {
            if (errno == ENODATA) {
                continue;  // removed meanwhile
            }
            error = fileErrorFromErrno(errno);
            return attributes;
        }
        value.resize(static_cast<std::size_t>(got));
        attributes.emplace_back(name, std::move(value));
    }
    return attributes;
}
#endif

}  // namespace

// Gives the new file at fd the extended attributes of the file it replaces, and no access
// list the target did not have (a directory's default list would give it one). An attribute
// in the "security." namespace that cannot be set is left to the system, which labels new
// files itself; any other that cannot be kept refuses the replacement.
FileError copyAttributes(const fs::path& from, int fd) {
#ifdef __linux__
    FileError error = FileError::None;
    const auto attributes = readAttributes(from, error);
    if (error != FileError::None) {
        return error;
    }
    bool hasAccessList = false;
    for (const auto& [name, value] : attributes) {
        hasAccessList = hasAccessList || name == "system.posix_acl_access";
        if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0 &&
            !name.starts_with("security.")) {
            return errno == ENOTSUP || errno == EPERM ? FileError::AccessError
                                                      : fileErrorFromErrno(errno);
        }
    }
    if (!hasAccessList && ::fremovexattr(fd, "system.posix_acl_access") != 0 && errno != ENODATA &&
        errno != ENOTSUP && errno != ENOSYS) {
        return fileErrorFromErrno(errno);
    }
#else
    (void)from;
    (void)fd;
#endif
    return FileError::None;
}

namespace {

#ifdef __linux__
// Whether the inode open at fd carries the append-only or the immutable flag.
bool appendOnlyOrImmutable(int fd) {
    int flags = 0;
    return fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
           (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
}
#endif

}  // namespace

bool flagsRefuseReplacing(int dir, const std::string& leaf) {
#ifdef __linux__
    // The directory is held as a path alone (O_PATH), which the flags cannot be read from.
    const int self = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool dirRefuses = appendOnlyOrImmutable(self);
    if (self >= 0) {
        ::close(self);
    }
    if (dirRefuses) {
        return true;
    }
    // Opened for reading alone, without following a link or waiting on a device; a file this
    // process may not read is left to the rename to judge.
    const int fd =
        ::openat(dir, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    const bool refused = appendOnlyOrImmutable(fd);
    if (fd >= 0) {
        ::close(fd);
    }
    return refused;
#else
    (void)dir;
    (void)leaf;
    return false;
#endif
}

}  // namespace platform::posix
