/*
 * Hands the machine a 16-byte restart routine after a successful switch; after a failed one,
 * control simply returns to the caller.
 */
#include "switching/restart.hpp"

#include "console/machine_requests.hpp"
#include "console/screen.hpp"

namespace switching {

void warmRestart(console::Console& con, int slot) {
    // Comes first because a restart that succeeds never returns here.
    console::present(con);
    std::array<std::uint8_t, 16> buffer{};
    for (std::size_t offset = 0; offset < buffer.size(); ++offset) {
        buffer[offset] = kRestartRoutine[offset];
    }
    console::warmRestart(con, buffer, slot);
}

void restartAfterSwitch(console::Console& con, int slot, const SwitchResult& result) {
    if (!result.failed()) {
        warmRestart(con, slot);
    }
}

}  // namespace switching
