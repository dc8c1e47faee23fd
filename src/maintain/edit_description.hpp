#pragma once

#include <cstdint>

namespace console {
struct Console;
}  // namespace console

namespace maintain {

enum class EditOutcome : std::uint8_t {
    BackToMenu,  // edited, or the answer was neither yes nor no
    Quit,        // "N": the program ends with the quit report, which the caller shows
};

// The F3 action: asks for confirmation, then edits the slot's description and lets the user
// rewrite its two start-up files.
EditOutcome confirmMenuEdit(console::Console& con, int slot);
void editSlotEntry(console::Console& con, int slot);

}  // namespace maintain
