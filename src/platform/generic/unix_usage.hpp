#pragma once
// The usage text's platform lines where drive C is a directory or a disk image and the printer
// a device of the system: the POSIX build's, and the stdlib build's, which runs on POSIX too.

#include <string_view>

namespace platform::generic {

constexpr std::string_view kUnixUsageDriveC{
    "      --drive-c PATH     the directory or FAT disk image that is drive C;\n"
    "                         IMAGE:N chooses partition N (overrides\n"
    "                         BOOTMENU_DRIVE_C)\n"};
constexpr std::string_view kUnixUsageDefaults{
    "  BOOTMENU_DRIVE_C   drive C (default: the working directory)\n"
    "  BOOTMENU_LPT1      the first printer (default: /dev/lp0)\n"};

}  // namespace platform::generic
