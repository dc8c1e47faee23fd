// A copy between two open files done by the kernel (copy_file_range): the bytes of a large
// slot file go from the page cache to the page cache, or are shared where the file system
// can, instead of passing through the program a piece at a time.

#include <unistd.h>

#include <cerrno>

#include "platform/files.hpp"
#include "platform/posix/file_handle.hpp"
#include "platform/stop_request.hpp"

namespace platform {

namespace {

// Asked for at a time, so that a request to end is seen between the steps.
constexpr std::size_t kStep = std::size_t{64} << 20;

// What copy_file_range answers where it cannot copy between these two files at all.
bool cannotCopy(int err) {
    return err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == EBADF;
}

}  // namespace

FileError SafeWriter::copyRestOf(FileReader& reader, bool& copied) {
    copied = false;
    if (!handle_ || !reader.handle_ || pending_ != FileError::None) {
        return FileError::None;  // write() says what is wrong
    }
    if (!buffer_.empty()) {
        pending_ = flushBuffer();
        if (pending_ != FileError::None) {
            copied = true;
            return pending_;
        }
    }
    bool started = false;
    for (;;) {
        if (stopRequested()) {
            copied = true;
            return FileError::Interrupted;
        }
        const ssize_t n =
            ::copy_file_range(reader.handle_->fd, nullptr, handle_->fd, nullptr, kStep, 0);
        if (n > 0) {
            started = true;
            continue;
        }
        if (n == 0) {
            copied = true;
            return FileError::None;
        }
        if (errno == EINTR) {
            continue;
        }
        if (!started && cannotCopy(errno)) {
            return FileError::None;
        }
        copied = true;
        pending_ = fileErrorFromErrno(errno);
        return pending_;
    }
}

}  // namespace platform
