#pragma once
// What screens ask of the machine beside the screen, the keys and the files: a DOS name as
// the machine resolves it, a timed pause, the equipment and the restart.

#include <cstdint>
#include <span>
#include <string_view>

#include "console/call_site.hpp"
#include "platform/files.hpp"
#include "platform/platform.hpp"

namespace console {

struct Console;

// The DOS name on this machine (drive C as the platform names it); errors stay in the result.
platform::DosPath resolveName(Console& con, std::string_view dosName);
// Waits ms milliseconds without using the CPU.
void pause(Console& con, int ms);
platform::EquipmentInfo equipment(Console& con);
// Whether the machine takes variable names without regard to case (Windows).
bool variableNamesIgnoreCase(Console& con);
// Drive C held for one switch (see platform::DriveCLock), waiting up to waitMs for another
// run's; waiting is called once if the wait begins.
platform::DriveCLock holdDriveC(Console& con, int waitMs, platform::FileError& error,
                                void (*waiting)());
// The slot directory and drive C held for a writer that changes the slot directory alone
// (--save, --describe, F3; see platform::DriveCLock::takeToRead), waiting up to 10 s for
// another run's hold. A refusal fails with its message about name.
platform::DriveCLock holdSlots(Console& con, std::string_view name,
                               CallSite where = CallSite::here());
// Removes the program's own temporary files that killed runs left in drive C and in the
// working directory.
void removeLeftovers(Console& con);
// Hands the restart routine to the machine (see platform::Platform::warmRestart).
void warmRestart(Console& con, std::span<const std::uint8_t, 16> routine, int slot);

}  // namespace console
