#pragma once
// The command-line actions that show no screen: --list, --current and --apply. They run the
// screens' own code on a console whose terminal shows nothing.

#include <string>
#include <vector>

#include "console/console.hpp"

namespace cli {

// What an action has to say: lines for standard output and for standard error (code page
// 437, without the program's name), and the exit status.
struct Report {
    int status = 0;
    std::vector<std::string> out;
    std::vector<std::string> errors;
};

// The twenty slots, "N  description", with "*" after the number of the slot in force.
Report listSlots(console::Console& con);
// The first field of c:\config.sys.
Report currentConfiguration(console::Console& con);
// Slot N's two files over the start-up files, as F10 copies them, and the warm restart.
// waiting is called once when another run's switch of drive C is waited for.
Report applySlot(console::Console& con, int slot, void (*waiting)() = nullptr);

}  // namespace cli
