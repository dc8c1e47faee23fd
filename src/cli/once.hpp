#pragma once
// A slot tried once: switched to, the restart program run as a child until it ends, then drive
// C switched back to the pair that was in force before.

#include <functional>
#include <string>

#include "cli/commands.hpp"
#include "console/console.hpp"

namespace cli {

// Applies slot N as --apply does, runs the program (its result is the exit status), then
// switches back: to the slot that held drive C's pair, or to the copies the switch kept of a
// pair no slot held. The report's status is the program's unless a switch failed (then 1).
// run is given the report of the switch, to print before the program runs (and take out of
// it), and says why the program did not start by returning -1 with a line in why.
Report applySlotOnce(console::Console& con, int slot, void (*waiting)(),
                     const std::function<int(Report& applied, std::string& why)>& run);

}  // namespace cli
