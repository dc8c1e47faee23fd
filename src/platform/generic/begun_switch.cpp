// A switch that a killed run left begun in drive C, ended whole once per drive C in a run.

#include "platform/generic/begun_switch.hpp"

#include <algorithm>
#include <vector>

#include "platform/files.hpp"

namespace platform {

void finishBegunSwitch(const std::filesystem::path& driveC) {
    static std::vector<std::filesystem::path> tried;
    if (std::find(tried.begin(), tried.end(), driveC) != tried.end()) {
        return;
    }
    tried.push_back(driveC);
    FileError error = FileError::None;
    const DriveCLock lock = DriveCLock::take(driveC, 0, error);
    if (lock.held()) {
        removeLeftoverTemporaries(driveC);
    }
}

}  // namespace platform
