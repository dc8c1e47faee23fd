#include "platform/windows/windows_platform.hpp"

#include <io.h>
#include <windows.h>

#include <cstdlib>

#include "platform/process.hpp"
#include "platform/test_pace.hpp"
#include "platform/windows/environment.hpp"
#include "platform/windows/equipment.hpp"
#include "platform/windows/shell.hpp"

namespace platform {
namespace {

bool isConsole(DWORD which) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

std::unique_ptr<WindowsPlatform> WindowsPlatform::open(std::string& error) {
    auto console = windows::Console::open(error);
    if (!console) {
        return nullptr;
    }
    return std::unique_ptr<WindowsPlatform>(new WindowsPlatform(std::move(console)));
}

std::unique_ptr<WindowsPlatform> WindowsPlatform::openWithoutTerminal() {
    return std::unique_ptr<WindowsPlatform>(new WindowsPlatform(nullptr));
}

void WindowsPlatform::present(const Frame& frame) {
    if (console_) {
        console_->present(frame);
    }
}

Input WindowsPlatform::readKey(int timeoutMs) {
    if (console_) {
        return console_->readKey(timeoutMs);
    }
    return Input{timeoutMs < 0 ? InputKind::Hangup : InputKind::None, {}};
}

void WindowsPlatform::bell() {
    if (console_) {
        console_->bell();
    }
}

void WindowsPlatform::discardInput() {
    if (console_) {
        console_->discardInput();
    }
}

void WindowsPlatform::pause(int ms) {
    static const int percent = testPausePercent();
    if (console_) {
        console_->pause(ms * percent / 100);
    }
}

bool WindowsPlatform::interactive() {
    return console_ && isConsole(STD_INPUT_HANDLE) && isConsole(STD_OUTPUT_HANDLE);
}

CommandResult WindowsPlatform::runCommand(std::string_view line) {
    return windows::runShellCommand(line, driveC());
}

std::vector<std::string> WindowsPlatform::environment() {
    return windows::environmentEntries();
}

std::filesystem::path WindowsPlatform::driveC() {
    // The interpreter copies to the system's drive C itself, so the program's checks look there.
    return std::filesystem::path(L"C:\\");
}

PrinterStatus WindowsPlatform::printerOpen() {
    return printer_.open(windows::printerPath());
}

EquipmentInfo WindowsPlatform::readEquipment() {
    return windows::equipmentFrom(windows::readSystemEquipment());
}

void WindowsPlatform::warmRestart(std::span<const std::uint8_t, 16> routine, int slot) {
    // A Windows program cannot reach the PC's firmware: the start-up files are durable already
    // (each copy was checked on the disk), the volume of drive C is flushed where the system
    // lets this user, and the caller ends the program for the restart program to take over.
    (void)routine;
    const HANDLE volume =
        CreateFileW(L"\\\\.\\C:", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    if (volume != INVALID_HANDLE_VALUE) {
        FlushFileBuffers(volume);
        CloseHandle(volume);
    }
    restartSlot_ = slot;
}

std::unique_ptr<Platform> openPlatform(std::string& error) {
    return WindowsPlatform::open(error);
}

std::unique_ptr<Platform> openPlatformWithoutTerminal() {
    return WindowsPlatform::openWithoutTerminal();
}

}  // namespace platform
