// Reading files on POSIX: any file but a directory, opened without waiting for a pipe's
// writer, read until the program is asked to end.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.hpp"
#include "platform/posix/file_handle.hpp"
#include "platform/posix/safe_path.hpp"
#include "platform/stop_request.hpp"

namespace platform {

namespace fs = std::filesystem;
using posix::stampFrom;

namespace {

// How often a wait for a pipe or a device looks whether the program was asked to end.
constexpr int kStopCheckMs = 50;

// Waits until fd has something to read (or its end); false once the program is asked to end.
// A regular file is always readable, so this costs one call there.
bool waitReadable(int fd) {
    for (;;) {
        if (stopRequested()) {
            return false;
        }
        pollfd ready{fd, POLLIN, 0};
        const int n = ::poll(&ready, 1, kStopCheckMs);
        if (n > 0 || (n < 0 && errno != EINTR)) {
            return true;  // readable, ended, or an error that read() will report
        }
    }
}

// The descriptor of a file open for reading, or -1 with the error.
int openForReading(const fs::path& path, FileError& error, bool regularOnly) {
    error = FileError::None;
    posix::SafePlace place;
    // Non-blocking, so that opening a pipe does not wait for its writer; reads then block.
    int fd = posix::openSafePath(path, O_RDONLY | O_NONBLOCK, 0, error, &place);
    if (fd < 0) {
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = fileErrorFromErrno(errno);
    } else if (S_ISDIR(st.st_mode) || (regularOnly && !S_ISREG(st.st_mode))) {
        error = FileError::AccessError;
    } else if (S_ISREG(st.st_mode) && !posix::hardLinksAllowed(st, place.dir->fd)) {
        error = FileError::SharedDirHardLink;
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            error = fileErrorFromErrno(errno);
        }
    }
    if (error != FileError::None) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

}  // namespace

FileReader FileReader::open(const fs::path& path, FileError& error) {
    FileReader reader;
    reader.handle_ = adoptDescriptor(openForReading(path, error, false));
    return reader;
}

FileReader FileReader::openRegular(const fs::path& path, FileError& error) {
    FileReader reader;
    reader.handle_ = adoptDescriptor(openForReading(path, error, true));
    return reader;
}

long long FileReader::size() const {
    struct stat st {};
    if (!handle_ || ::fstat(handle_->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return -1;
    }
    return static_cast<long long>(st.st_size);
}

long FileReader::read(std::span<char> buffer, FileError& error) {
    error = FileError::None;
    if (!handle_) {
        error = FileError::DeviceIo;
        return -1;
    }
    const int fd = handle_->fd;
    ssize_t n;
    do {
        if (!waitReadable(fd)) {
            error = FileError::Interrupted;
            return -1;
        }
        n = ::read(fd, buffer.data(), buffer.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        error = fileErrorFromErrno(errno);
        return -1;
    }
    return static_cast<long>(n);
}

void FileReader::close() {
    closeHandle(handle_);
}

FileStamp FileReader::stamp() const {
    struct stat st {};
    return handle_ && ::fstat(handle_->fd, &st) == 0 ? stampFrom(st) : FileStamp{};
}

}  // namespace platform
