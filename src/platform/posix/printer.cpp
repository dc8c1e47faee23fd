#include "platform/posix/printer.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "platform/posix/safe_path.hpp"
#include "platform/stop_request.hpp"
#include "terminal/renderer.hpp"
#include "text/cp437.hpp"

#if __has_include(<linux/lp.h>)
#include <linux/lp.h>
#endif

namespace platform {
namespace {

using posix::hardLinksAllowed;
using posix::openAt;
using posix::SafePlace;
using posix::statAt;
using posix::trustedOwner;
using posix::walkSafePath;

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

// The locale the process's text is in, as the terminal settings take it.
std::string_view localeName() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return "";
}

}  // namespace

std::string posix::visibleOnTerminal(std::string_view bytes, bool utf8) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '\r' || c == '\n' || c == '\f' || (code >= 32 && code < 127)) {
            out.push_back(c);
        } else if (utf8) {
            cp437::appendUtf8(out, code);
        } else {
            out.push_back(cp437::kToAscii[code]);
        }
    }
    return out;
}

std::filesystem::path printerPath() {
    const char* named = std::getenv("BOOTMENU_LPT1");
    return named && *named ? std::filesystem::path(named) : std::filesystem::path("/dev/lp0");
}

// The open port: its descriptor, closed with it, and what kind of file it is.
struct Printer::Port {
    explicit Port(int descriptor) : fd(descriptor) {}
    ~Port() { ::close(fd); }
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    int fd;
    bool device = false;    // a character device, which may report its status
    bool terminal = false;  // a terminal, which is sent no control function
    bool utf8 = true;       // the terminal takes UTF-8
};

Printer::Printer() = default;
Printer::~Printer() = default;

PrinterStatus Printer::open(const std::filesystem::path& path) {
    if (port_) {
        return PrinterStatus::Ready;
    }
    SafePlace place;
    const FileError error = walkSafePath(path, Links::Follow, place);
    if (error == FileError::ForeignLink) {
        return PrinterStatus::ForeignLink;
    }
    if (error != FileError::None) {
        return PrinterStatus::Unavailable;
    }
    struct stat info {};
    if (!statAt(place, info)) {
        if (errno != ENOENT || underDev(path)) {
            return PrinterStatus::Unavailable;
        }
        // A file standing in for the printer, for tests and for printing to a file: created
        // here, never through a link.
        const int fd = openAt(place, O_WRONLY | O_CREAT | O_EXCL | O_APPEND, 0644);
        if (fd < 0) {
            return statusFromErrno(errno);
        }
        port_ = std::make_unique<Port>(fd);
        return PrinterStatus::Ready;
    }
    if (S_ISLNK(info.st_mode)) {
        // The name turned into a link after the walk.
        return trustedOwner(info.st_uid) ? PrinterStatus::Unavailable : PrinterStatus::ForeignLink;
    }
    if (S_ISDIR(info.st_mode)) {
        return PrinterStatus::Unavailable;
    }
    // Non-blocking: a printer that is not ready must not hang the program; write() waits for
    // a busy one for a bounded time. (A FIFO without a reader answers ENXIO: unavailable.)
    const int fd = openAt(place, O_WRONLY | O_APPEND | O_NONBLOCK);
    if (fd < 0) {
        return errno == ELOOP ? PrinterStatus::Unavailable : statusFromErrno(errno);
    }
    // What was opened decides, not what the name was a moment before. A port that is not
    // ready is closed again.
    auto port = std::make_unique<Port>(fd);
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        return PrinterStatus::Unavailable;
    }
    if (!hardLinksAllowed(info, place.dir->fd)) {
        return PrinterStatus::SharedDirHardLink;
    }
    port->device = S_ISCHR(info.st_mode);
    port->terminal = ::isatty(fd) == 1;
    port->utf8 = terminal::localeIsUtf8(localeName());
    if (port->device && !port->terminal) {
        const PrinterStatus status = deviceStatus(fd);
        if (status != PrinterStatus::Ready) {
            return status;
        }
    }
    port_ = std::move(port);
    return PrinterStatus::Ready;
}

PrinterStatus Printer::write(std::string_view bytes) {
    if (!port_) {
        return PrinterStatus::Unavailable;
    }
    std::string shown;
    if (port_->terminal) {
        shown = posix::visibleOnTerminal(bytes, port_->utf8);
        bytes = shown;
    }
    auto lastProgress = std::chrono::steady_clock::now();
    while (!bytes.empty()) {
        const ssize_t written = ::write(port_->fd, bytes.data(), bytes.size());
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
        if (err == EIO && port_->device) {
            // The driver says EIO both for off line and for a fault: the status lines tell which.
            const PrinterStatus status = deviceStatus(port_->fd);
            return status == PrinterStatus::Ready ? PrinterStatus::Fault : status;
        }
        return err == ETIMEDOUT ? PrinterStatus::Timeout
               : err == ENOSPC  ? PrinterStatus::OutOfPaper
                                : PrinterStatus::Fault;
    }
    return PrinterStatus::Ready;
}

}  // namespace platform
