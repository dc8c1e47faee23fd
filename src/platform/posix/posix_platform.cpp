#include "platform/posix/posix_platform.hpp"

#include <csignal>
#include <cstdlib>

#include <unistd.h>

#include "platform/interpreter.hpp"
#include "platform/posix/environment.hpp"
#include "platform/posix/equipment.hpp"

extern char** environ;

namespace platform {

std::unique_ptr<PosixPlatform> PosixPlatform::open(std::string& error) {
    auto terminal = posix::Terminal::open(error);
    if (!terminal) {
        return nullptr;
    }
    // A printer file that is a pipe without a reader gives EPIPE, not the end of the program.
    std::signal(SIGPIPE, SIG_IGN);
    return std::unique_ptr<PosixPlatform>(new PosixPlatform(std::move(terminal)));
}

bool PosixPlatform::interactive() { return ::isatty(0) && ::isatty(1); }

CommandResult PosixPlatform::runCommand(std::string_view line) {
    return interpret(line, InterpreterContext{driveC(), environment()});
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

PrinterStatus PosixPlatform::printerOpen() { return printer_.open(posix::printerPath()); }

EquipmentInfo PosixPlatform::readEquipment() {
    return posix::readEquipment(posix::EquipmentSources{"/", terminal_->colour()});
}

void PosixPlatform::warmRestart(std::span<const std::uint8_t, 16> routine) {
    // The restart routine needs the PC's firmware, which this machine does not let a program
    // reach: everything written is made durable and the caller ends the program.
    (void)routine;
    ::sync();
}

}  // namespace platform
