#pragma once
// The first printer port on Windows (generic/printer.hpp): the device LPT1, or the device or
// file BOOTMENU_LPT1 names.

#include <filesystem>

#include "platform/generic/printer.hpp"

namespace platform::windows {

// Whether the name is one of the system's devices (LPT1, PRN, COM2, \\.\...), which is opened
// as it is and never created as a file.
bool isDeviceName(const std::filesystem::path& path);

}  // namespace platform::windows
