// The usage text's lines of this platform: drive C a directory or a disk image, the printer
// a device of the system.

#include "platform/process.hpp"

namespace platform {

std::string_view usageDriveC() {
    return "      --drive-c PATH     the directory or FAT disk image that is drive C;\n"
           "                         IMAGE:N chooses partition N (overrides\n"
           "                         BOOTMENU_DRIVE_C)\n";
}

std::string_view usageDefaults() {
    return "  BOOTMENU_DRIVE_C   drive C (default: the working directory)\n"
           "  BOOTMENU_LPT1      the first printer (default: /dev/lp0)\n";
}

}  // namespace platform
