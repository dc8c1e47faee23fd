#include "platform/windows/equipment.hpp"

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <string>

namespace platform::windows {
namespace {

constexpr std::int16_t kConventionalMemoryKb = 640;

std::int16_t clampTo(std::uint32_t value, std::uint32_t low, std::uint32_t high) {
    return static_cast<std::int16_t>(std::clamp(value, low, high));
}

// Whether the system has a device of this name (COM1, LPT2).
bool deviceExists(const std::wstring& name) {
    std::array<wchar_t, 512> target{};
    return QueryDosDeviceW(name.c_str(), target.data(), static_cast<DWORD>(target.size())) != 0;
}

std::uint32_t countDevices(const wchar_t* prefix, int last) {
    std::uint32_t count = 0;
    for (int n = 1; n <= last; ++n) {
        count += deviceExists(prefix + std::to_wstring(n)) ? 1 : 0;
    }
    return count;
}

// The multimedia library counts joysticks. It is loaded here, when the equipment is asked
// for, and let go again: linked to the program it would bring a score of DLLs into every
// start.
std::uint32_t connectedJoysticks() {
    const HMODULE winmm = LoadLibraryExW(L"winmm.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (winmm == nullptr) {
        return 0;
    }
    using NumDevs = UINT(WINAPI*)();
    using PosEx = MMRESULT(WINAPI*)(UINT, LPJOYINFOEX);
    const auto numDevs =
        reinterpret_cast<NumDevs>(reinterpret_cast<void*>(GetProcAddress(winmm, "joyGetNumDevs")));
    const auto posEx =
        reinterpret_cast<PosEx>(reinterpret_cast<void*>(GetProcAddress(winmm, "joyGetPosEx")));
    std::uint32_t count = 0;
    const UINT slots = numDevs != nullptr && posEx != nullptr ? numDevs() : 0;
    for (UINT id = 0; id < slots; ++id) {
        JOYINFOEX state{};
        state.dwSize = sizeof state;
        state.dwFlags = JOY_RETURNALL;
        count += posEx(id, &state) == JOYERR_NOERROR ? 1 : 0;
    }
    FreeLibrary(winmm);
    return count;
}

}  // namespace

EquipmentInfo equipmentFrom(const SystemEquipment& system) {
    EquipmentInfo info;
    info.memoryKb = kConventionalMemoryKb;
    // With no removable A: or B: the count 0 becomes 1.
    info.diskettes = clampTo(system.removableDrivesAB, 1, 4);
    info.hardDisks = clampTo(system.fixedDrives, 0, 255);
    info.serialPorts = clampTo(system.serialPorts, 0, 7);
    info.parallelPorts = clampTo(system.parallelPorts, 0, 3);
    info.gamePorts = clampTo(system.joysticks, 0, 1);
    info.monochrome = false;  // the console always shows sixteen colours
    return info;
}

SystemEquipment readSystemEquipment() {
    SystemEquipment system;
    const DWORD drives = GetLogicalDrives();
    for (int letter = 0; letter < 26; ++letter) {
        // Bit 0 stands for A:, so a mask of 0x0D means A:, C: and D:, and letter 1 is skipped.
        if ((drives & (1u << letter)) == 0) {
            continue;
        }
        const wchar_t root[] = {static_cast<wchar_t>(L'A' + letter), L':', L'\\', L'\0'};
        const UINT type = GetDriveTypeW(root);
        // A removable drive from C: on, such as a memory stick, is not counted.
        if (type == DRIVE_REMOVABLE && letter < 2) {
            ++system.removableDrivesAB;
        } else if (type == DRIVE_FIXED) {
            ++system.fixedDrives;
        }
    }
    system.serialPorts = countDevices(L"COM", 4);
    system.parallelPorts = countDevices(L"LPT", 3);
    system.joysticks = connectedJoysticks();
    return system;
}

}  // namespace platform::windows
