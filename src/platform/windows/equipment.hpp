#pragma once
// The equipment summary's values, read from the running system.

#include <cstdint>

#include "platform/platform.hpp"

namespace platform::windows {

// What the system reports, as plain numbers: the drive types of A: to Z:, and which ports
// and joysticks answer.
struct SystemEquipment {
    std::uint32_t removableDrivesAB = 0;  // A: and B: that are removable (diskette) drives
    std::uint32_t fixedDrives = 0;
    std::uint32_t serialPorts = 0;    // COM1..COM4
    std::uint32_t parallelPorts = 0;  // LPT1..LPT3
    std::uint32_t joysticks = 0;
};

// The PC's equipment word as the summary shows it: at most 2 diskettes (at least 1, as the
// PC reports), 4 serial, 3 parallel and 1 game port; memory 640 KB, the PC's conventional
// memory, which a Windows program has no other meaning for.
EquipmentInfo equipmentFrom(const SystemEquipment& system);

SystemEquipment readSystemEquipment();

}  // namespace platform::windows
