// The usage text's lines of this platform: drive C a directory or a disk image.

#include "platform/generic/unix_usage.hpp"
#include "platform/process.hpp"

namespace platform {

std::string_view usageDriveC() {
    return generic::kUnixUsageDriveC;
}

std::string_view usageDefaults() {
    return generic::kUnixUsageDefaults;
}

}  // namespace platform
