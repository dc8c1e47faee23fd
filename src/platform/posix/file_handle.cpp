// Descriptors on POSIX: the handles that own them, the calls retried on EINTR, and the
// errno values of failed calls sorted into the program's file errors.

#include "platform/posix/file_handle.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

namespace fs = std::filesystem;

namespace {

// Failed calls become a FileError by a lookup in one constant table, which both error functions
// share. Descriptors belong to a FileHandle: its deleter closes them when the pointer lets go,
// while closeHandle serves callers that need the result of close(). The posix helpers build on
// each other, syncDirectory using orDot, openRetrying and fsyncRetrying in turn.
struct ErrnoKind {
    int err;
    FileError kind;
};

// Searched from the top, so the first row for an errno decides; one without a row becomes
// DeviceIo.
constexpr ErrnoKind kErrnoKinds[] = {
    {ENOENT, FileError::FileNotFound},
    {ENOTDIR, FileError::PathNotFound},
    {ELOOP, FileError::PathNotFound},  // a loop of symbolic links leads nowhere
    {EACCES, FileError::AccessError},
    {EPERM, FileError::AccessError},
    {EISDIR, FileError::AccessError},
    {EROFS, FileError::PermissionDenied},    // a write-protected disk
    {ETXTBSY, FileError::PermissionDenied},  // a running program's file
    {EBUSY, FileError::PermissionDenied},
    {EMFILE, FileError::TooManyFiles},
    {ENFILE, FileError::TooManyFiles},
    {ENOSPC, FileError::DiskFull},
    {EFBIG, FileError::DiskFull},  // the file-size limit
#ifdef EDQUOT
    {EDQUOT, FileError::DiskFull},
#endif
    {ENXIO, FileError::DiskNotReady},
    {ENODEV, FileError::DiskNotReady},
#ifdef ENOMEDIUM
    {ENOMEDIUM, FileError::DiskNotReady},  // no disk in the drive
#endif
#ifdef EMEDIUMTYPE
    {EMEDIUMTYPE, FileError::MediaError},
#endif
};

}  // namespace

FileError fileErrorFromErrno(int err) {
    for (const auto& row : kErrnoKinds) {
        if (row.err == err) {
            return row.kind;
        }
    }
    return FileError::DeviceIo;
}

// The number means an errno only in these two categories; another category may use the same value
// for something else.
FileError fileErrorFrom(const std::error_code& code) {
    return code.category() == std::generic_category() || code.category() == std::system_category()
               ? fileErrorFromErrno(code.value())
               : FileError::DeviceIo;
}

void FileHandleCloser::operator()(FileHandle* handle) const noexcept {
    if (handle->fd >= 0) {
        ::close(handle->fd);
    }
    if (handle->target >= 0) {
        ::close(handle->target);
    }
    delete handle;
}

int closeHandle(FileHandlePtr& handle) {
    if (!handle) {
        return 0;
    }
    // The field becomes -1 before the reset, so the deleter skips this descriptor and cannot close
    // a number that has since been reused; it still closes target.
    const int rc = ::close(std::exchange(handle->fd, -1));
    handle.reset();
    return rc;
}

namespace posix {

// The result may point into dir, so it is valid only while dir lives unchanged.
const char* orDot(const fs::path& dir) {
    return dir.empty() ? "." : dir.c_str();
}

int openRetrying(const char* path, int flags, mode_t mode) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int fsyncRetrying(int fd) {
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

void syncDirectory(const fs::path& dir) {
    const int fd = openRetrying(orDot(dir), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsyncRetrying(fd);
        ::close(fd);
    }
}

// The time is one count of nanoseconds: 2 s and 5 ns give 2000000005. Seconds are widened before
// multiplying, so a narrower time_t cannot overflow.
FileStamp stampFrom(const struct stat& st) {
    return FileStamp{
        true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
        static_cast<std::uint64_t>(st.st_size),
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace posix

}  // namespace platform
