#include "platform/posix/posix_platform.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "platform/posix/drive_c/drive_c.hpp"
#include "platform/posix/environment.hpp"
#include "platform/posix/equipment.hpp"
#include "platform/process.hpp"
#include "platform/stop_request.hpp"

extern char** environ;

namespace platform {

std::unique_ptr<PosixPlatform> PosixPlatform::open(std::string& error) {
    auto terminal = posix::Terminal::open(error);
    if (!terminal) {
        return nullptr;
    }
    // A printer file that is a pipe without a reader gives EPIPE, not the end of the program.
    std::signal(SIGPIPE, SIG_IGN);
    // A write past the file-size limit fails with EFBIG ("Disk full") instead of ending the
    // program with the terminal raw and temporary files left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    return std::unique_ptr<PosixPlatform>(new PosixPlatform(std::move(terminal)));
}

namespace {

void onStopSignal(int /*sig*/) {
    requestStop();
}

}  // namespace

std::unique_ptr<PosixPlatform> PosixPlatform::openWithoutTerminal() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    // Without a terminal the same signals ask the program to end, so a switch from a script
    // is left whole or not begun as F10's is; no SA_RESTART, so a blocked call returns.
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int sig : {SIGHUP, SIGTERM, SIGQUIT, SIGINT}) {
        ::sigaction(sig, &action, nullptr);
    }
    return std::unique_ptr<PosixPlatform>(new PosixPlatform(nullptr));
}

bool PosixPlatform::interactive() {
    return terminal_ && ::isatty(0) && ::isatty(1);
}

std::vector<std::string> PosixPlatform::environment() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        entries.push_back(posix::interpreterEntry(*entry));
    }
    return entries;
}

std::filesystem::path PosixPlatform::driveC() {
    const char* named = std::getenv("BOOTMENU_DRIVE_C");
    return named && *named ? std::filesystem::path(named) : std::filesystem::path(".");
}

EquipmentInfo PosixPlatform::readEquipment() {
    return posix::readEquipment(posix::EquipmentSources{"/", terminal_ && terminal_->colour()});
}

void PosixPlatform::warmRestart(std::span<const std::uint8_t, 16> routine, int slot) {
    // The restart routine needs the PC's firmware, which this machine does not let a program
    // reach: the start-up files are durable already (each copy flushed the file and its
    // directory), so only the file system that holds drive C is flushed, not every disk of
    // the machine. Then the caller ends the program and the restart program takes over.
    // Drive C inside an image ("hd.img:2" too) is flushed on the image's own file system. A
    // drive C that cannot be opened holds nothing to flush.
    (void)routine;
    const ImageLookup image = findDiskImage(driveC());
    const std::filesystem::path onDisk = image.isImage ? image.disk.file : driveC();
    const int fd = ::open(onDisk.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        // A card or stick is flushed as the device it is; anything else with the file system
        // that holds it.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISBLK(st.st_mode)) {
            ::fsync(fd);
        } else {
            ::syncfs(fd);
        }
        ::close(fd);
    }
    restartSlot_ = slot;
}

std::unique_ptr<Platform> openPlatform(std::string& error) {
    return PosixPlatform::open(error);
}

std::unique_ptr<Platform> openPlatformWithoutTerminal() {
    return PosixPlatform::openWithoutTerminal();
}

}  // namespace platform
