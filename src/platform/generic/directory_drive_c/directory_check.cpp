// Whether the drive C a run names is one where drive C is a directory alone.

#include <system_error>

#include "platform/process.hpp"

namespace platform {

namespace fs = std::filesystem;

DriveCCheck checkDriveC(const fs::path& driveC) {
    std::error_code ec;
    const fs::file_status status = fs::status(driveC.empty() ? fs::path(".") : driveC, ec);
    if (fs::is_directory(status)) {
        return {};
    }
    if (fs::exists(status)) {
        return {"disk images as drive C need the POSIX build"};
    }
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
        return {ec == std::errc::permission_denied ? "permission denied" : ec.message()};
    }
    return {"no such file or directory"};
}

}  // namespace platform
