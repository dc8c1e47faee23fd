#include "console/machine.hpp"

#include "console/console.hpp"

namespace console {

platform::DosPath resolveName(Console& con, std::string_view dosName) {
    return platform::resolveDosName(dosName, con.platform.driveC());
}

void pause(Console& con, int ms) {
    con.platform.pause(ms);
}

platform::EquipmentInfo equipment(Console& con) {
    return con.platform.readEquipment();
}

void warmRestart(Console& con, std::span<const std::uint8_t, 16> routine, int slot) {
    con.platform.warmRestart(routine, slot);
}

}  // namespace console
