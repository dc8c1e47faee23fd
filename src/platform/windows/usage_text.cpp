// The usage text's lines of this platform: Windows takes a folder alone as drive C (no disk
// images) and has its own defaults.

#include "platform/process.hpp"

namespace platform {

std::string_view usageDriveC() {
    return "      --drive-c PATH     the folder that is drive C (overrides BOOTMENU_DRIVE_C)\n";
}

std::string_view usageDefaults() {
    return "  BOOTMENU_DRIVE_C   drive C: a folder (default: C:\\)\n"
           "  BOOTMENU_LPT1      the first printer: a device such as LPT2, or a file\n"
           "                     (default: LPT1)\n";
}

}  // namespace platform
