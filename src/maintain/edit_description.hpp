#pragma once

#include "console/after_action.hpp"

namespace console {
struct Console;
}  // namespace console

namespace maintain {

// The F3 action: asks for confirmation, then edits the slot's description and lets the user
// rewrite its two start-up files. "N" ends the program through the quit report.
console::AfterAction confirmMenuEdit(console::Console& con, int slot);
void editSlotEntry(console::Console& con, int slot);

}  // namespace maintain
