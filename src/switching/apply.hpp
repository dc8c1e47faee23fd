#pragma once

#include <string>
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
    // Empty when the switch went through; otherwise what failed, why and what drive C holds:
    // "c:\config.sys: Access denied; drive C was not changed".
    std::string failure;
    bool writeFailed() const { return !failure.empty(); }
};

// Copies the slot's two files over the start-up files on drive C, showing the progress, and
// restarts unless a start-up file could not be written. Shared by F10 and the command line.
// Both files are staged beside their targets first and renamed into place together, drive C
// held against other runs meanwhile; a failure or a request to end before the renames leaves
// the old pair. waiting, when given, is called once if another run's switch is waited for.
SlotCopies copySlotAndRestart(console::Console& con, int slot, std::string_view description,
                              void (*waiting)() = nullptr);

// The F10 action: the copies and the restart. Ends the program with status 1 when a start-up
// file could not be written.
console::AfterAction applyConfiguration(console::Console& con, int slot,
                                        std::string_view description);

}  // namespace switching
