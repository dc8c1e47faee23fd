#pragma once

#include <string_view>

#include "console/after_action.hpp"
#include "platform/platform.hpp"

namespace console {
struct Console;
}  // namespace console

namespace switching {

// The two copies of a slot, as the command interpreter carried them out.
struct SlotCopies {
    platform::CommandResult autoexec;
    platform::CommandResult config;
    bool writeFailed() const;
};

// Copies the slot's two files over the start-up files on drive C, showing the progress, and
// restarts unless a start-up file could not be written. Shared by F10 and the command line.
SlotCopies copySlotAndRestart(console::Console& con, int slot, std::string_view description);

// The F10 action: the copies and the restart. Ends the program with status 1 when a start-up
// file could not be written.
console::AfterAction applyConfiguration(console::Console& con, int slot,
                                        std::string_view description);

}  // namespace switching
