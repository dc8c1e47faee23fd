// The usage text's lines of this build: drive C a directory alone, and the printer the tests'
// machine's, which keeps what it is sent.

#include "platform/process.hpp"

namespace platform {

std::string_view usageDriveC() {
    return "      --drive-c PATH     the directory that is drive C (overrides BOOTMENU_DRIVE_C)\n";
}

std::string_view usageDefaults() {
    return "  BOOTMENU_DRIVE_C   drive C (default: drive_c in the working directory)\n";
}

}  // namespace platform
