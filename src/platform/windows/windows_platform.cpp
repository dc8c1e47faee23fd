#include "platform/windows/windows_platform.hpp"

#include <io.h>
#include <windows.h>

#include <array>
#include <cstdlib>
#include <string>
#include <system_error>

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
    terminal_.reset();  // the console's modes, cursor and colours as they were
    windows::cleanedUp();
}

bool WindowsPlatform::interactive() {
    return terminal_ && isConsole(STD_INPUT_HANDLE) && isConsole(STD_OUTPUT_HANDLE);
}

std::vector<std::string> WindowsPlatform::environment() {
    return windows::environmentEntries();
}

std::filesystem::path WindowsPlatform::driveC() {
    const wchar_t* named = _wgetenv(L"BOOTMENU_DRIVE_C");
    return named != nullptr && *named != L'\0' ? std::filesystem::path(named)
                                               : std::filesystem::path(L"C:\\");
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
