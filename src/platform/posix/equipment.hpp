#pragma once
// The equipment summary's values, read from the running system.

#include <filesystem>

#include "platform/platform.hpp"

namespace platform::posix {

struct EquipmentSources {
    std::filesystem::path root = "/";  // where /proc, /sys and /dev are found (a fixture in tests)
    bool terminalHasColour = true;
};

EquipmentInfo readEquipment(const EquipmentSources& sources);

}  // namespace platform::posix
