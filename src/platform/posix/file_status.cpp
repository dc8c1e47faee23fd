// What a name is on POSIX: its kind, whether it may be written, whether two names are one
// file, and the stamp that tells one version of a file from another.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.hpp"
#include "platform/posix/file_handle.hpp"

namespace platform {

namespace fs = std::filesystem;
using posix::orDot;
using posix::stampFrom;

bool isDirectory(const fs::path& path) {
    struct stat st {};
    return ::stat(orDot(path), &st) == 0 && S_ISDIR(st.st_mode);
}

FileStatus fileStatus(const fs::path& path, Links links) {
    struct stat st {};
    if ((links == Links::Follow ? ::stat : ::lstat)(path.c_str(), &st) != 0) {
        return {FileKind::Missing, fileErrorFromErrno(errno)};
    }
    if (S_ISREG(st.st_mode)) {
        return {FileKind::Regular, FileError::None};
    }
    if (S_ISDIR(st.st_mode)) {
        return {FileKind::Directory, FileError::None};
    }
    return {S_ISLNK(st.st_mode) ? FileKind::Link : FileKind::Other, FileError::None};
}

bool writable(const fs::path& path) {
    return ::access(path.c_str(), W_OK) == 0;
}

bool writeProtected(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

bool sameFile(const fs::path& a, const fs::path& b, Links links) {
    const auto status = links == Links::Follow ? ::stat : ::lstat;
    struct stat sa {};
    struct stat sb {};
    return status(a.c_str(), &sa) == 0 && status(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

FileStamp fileStamp(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? stampFrom(st) : FileStamp{};
}

}  // namespace platform
