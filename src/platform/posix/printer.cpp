#include "platform/posix/printer.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/stop_request.hpp"

#if __has_include(<linux/lp.h>)
#include <linux/lp.h>
#endif

namespace platform::posix {
namespace {

// How long a busy printer may take no data before the port reports a timeout.
constexpr int kBusyLimitMs = 10000;
constexpr int kBusyRetryMs = 50;

bool underDev(const std::filesystem::path& path) {
    const std::string text = path.lexically_normal().string();
    return text.rfind("/dev/", 0) == 0;
}

PrinterStatus statusFromErrno(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
        case EISDIR:
        case ENXIO:  // no device behind the name
        case ENODEV:
        case EACCES:  // a port the user may not use does not exist for the program
        case EPERM:
        case EROFS:
            return PrinterStatus::Unavailable;
        case EAGAIN:
        case EBUSY:
        case ETIMEDOUT:
            return PrinterStatus::Timeout;
        case ENOSPC:
            return PrinterStatus::OutOfPaper;
        default:
            return PrinterStatus::Fault;
    }
}

// The printer's state from the port's status lines; Ready where the device cannot say.
PrinterStatus deviceStatus(int fd) {
#ifdef LPGETSTATUS
    int lines = 0;
    if (::ioctl(fd, LPGETSTATUS, &lines) != 0) {
        return PrinterStatus::Ready;  // not a parallel port (a USB printer, /dev/null): just write
    }
    if (lines & LP_POUTPA) {
        return PrinterStatus::OutOfPaper;
    }
    if (!(lines & LP_PSELECD)) {
        return PrinterStatus::Timeout;  // off line
    }
    if (!(lines & LP_PERRORP)) {
        return PrinterStatus::Fault;  // the error line is active low
    }
#else
    (void)fd;
#endif
    return PrinterStatus::Ready;
}

}  // namespace

std::filesystem::path printerPath() {
    const char* named = std::getenv("BOOTMENU_LPT1");
    return named && *named ? std::filesystem::path(named) : std::filesystem::path("/dev/lp0");
}

Printer::~Printer() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

PrinterStatus Printer::open(const std::filesystem::path& path) {
    if (fd_ >= 0) {
        return PrinterStatus::Ready;
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT || underDev(path)) {
            return PrinterStatus::Unavailable;
        }
        // A file standing in for the printer, for tests and for printing to a file.
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        return fd_ >= 0 ? PrinterStatus::Ready : statusFromErrno(errno);
    }
    if (S_ISDIR(info.st_mode)) {
        return PrinterStatus::Unavailable;
    }
    device_ = S_ISCHR(info.st_mode);
    // Non-blocking: a printer that is not ready must not hang the program; write() waits for
    // a busy one for a bounded time. (A FIFO without a reader answers ENXIO: unavailable.)
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        return statusFromErrno(errno);
    }
    const PrinterStatus status = device_ ? deviceStatus(fd_) : PrinterStatus::Ready;
    if (status != PrinterStatus::Ready) {
        ::close(fd_);
        fd_ = -1;
    }
    return status;
}

PrinterStatus Printer::write(std::string_view bytes) {
    if (fd_ < 0) {
        return PrinterStatus::Unavailable;
    }
    auto lastProgress = std::chrono::steady_clock::now();
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            lastProgress = std::chrono::steady_clock::now();
            continue;
        }
        const int err = written < 0 ? errno : EAGAIN;
        if (err == EINTR) {
            continue;
        }
        if (err == EAGAIN) {
            if (stopRequested()) {
                return PrinterStatus::Timeout;  // the caller sees the request and ends
            }
            if (std::chrono::steady_clock::now() - lastProgress >=
                std::chrono::milliseconds(kBusyLimitMs)) {
                return PrinterStatus::Timeout;
            }
            ::poll(nullptr, 0, kBusyRetryMs);  // the lp driver offers no readiness to wait for
            continue;
        }
        if (err == EIO && device_) {
            // The driver says EIO both for off line and for a fault: the status lines tell which.
            const PrinterStatus status = deviceStatus(fd_);
            return status == PrinterStatus::Ready ? PrinterStatus::Fault : status;
        }
        return err == ETIMEDOUT ? PrinterStatus::Timeout
               : err == ENOSPC  ? PrinterStatus::OutOfPaper
                                : PrinterStatus::Fault;
    }
    return PrinterStatus::Ready;
}

}  // namespace platform::posix
