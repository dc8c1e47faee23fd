#include "platform/windows/windows_platform.hpp"

#include <io.h>
#include <windows.h>

#include <array>
#include <cstdlib>
#include <string>
#include <system_error>

#include "dos/interpreter.hpp"
#include "platform/generic/pause_percent.hpp"
#include "platform/process.hpp"
#include "platform/windows/control.hpp"
#include "platform/windows/environment.hpp"
#include "platform/windows/equipment.hpp"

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
    // Ctrl+C, Ctrl+Break and a closed window end a command-line form through its usual way
    // out too: a copy under way is abandoned and its temporary file removed.
    windows::installControlHandler(/*breaksAsKeys=*/false);
    return std::unique_ptr<WindowsPlatform>(new WindowsPlatform(nullptr));
}

WindowsPlatform::~WindowsPlatform() {
    console_.reset();  // the console's modes, cursor and colours as they were
    windows::cleanedUp();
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
    // The program's own interpreter, as on every platform: no other program is started.
    return interpret(line, InterpreterContext{driveC(), environment()});
}

CommandResult WindowsPlatform::runStagedCommand(std::string_view line, StagedFiles& staged) {
    // A switch's copies are staged beside their targets and put in place together, as on
    // every platform.
    return interpret(line, InterpreterContext{driveC(), environment(), &staged});
}

std::vector<std::string> WindowsPlatform::environment() {
    return windows::environmentEntries();
}

std::filesystem::path WindowsPlatform::driveC() {
    const wchar_t* named = _wgetenv(L"BOOTMENU_DRIVE_C");
    return named != nullptr && *named != L'\0' ? std::filesystem::path(named)
                                               : std::filesystem::path(L"C:\\");
}

PrinterStatus WindowsPlatform::printerOpen() {
    return printer_.open(windows::printerPath());
}

EquipmentInfo WindowsPlatform::readEquipment() {
    return windows::equipmentFrom(windows::readSystemEquipment());
}

void WindowsPlatform::warmRestart(std::span<const std::uint8_t, 16> routine, int slot) {
    // A Windows program cannot reach the PC's firmware: the start-up files are durable already
    // (each was flushed before it replaced its target), the volume that holds drive C is
    // flushed where the system lets this user, and the caller ends the program for the
    // restart program to take over.
    (void)routine;
    std::array<wchar_t, MAX_PATH + 1> mount{};
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::absolute(driveC(), ec);
    if (GetVolumePathNameW(dir.c_str(), mount.data(), static_cast<DWORD>(mount.size())) &&
        mount[1] == L':') {
        const std::wstring device = std::wstring(L"\\\\.\\") + mount[0] + L":";
        const HANDLE volume =
            CreateFileW(device.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
        if (volume != INVALID_HANDLE_VALUE) {
            FlushFileBuffers(volume);
            CloseHandle(volume);
        }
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
