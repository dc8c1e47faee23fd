#include "switching/apply.hpp"

#include <string>

#include "console/screen.hpp"
#include "console/shell_command.hpp"
#include "menu/slots.hpp"
#include "switching/restart.hpp"

namespace switching {
namespace {

// Positions a progress text at its centring column; a text too long to be centred starts in
// column 1 and wraps, so that every description can be applied.
void placeCentred(console::Console& con, int row, std::size_t length) {
    const int col = console::centreColumn(length);
    console::locate(con, row, col < 1 ? 1 : col);
}

}  // namespace

bool SlotCopies::writeFailed() const {
    return autoexec.outcome == platform::CommandOutcome::WriteFailed ||
           config.outcome == platform::CommandOutcome::WriteFailed;
}

SlotCopies copySlotAndRestart(console::Console& con, int slot, std::string_view description) {
    console::clearScreen(con);

    const std::string autoexecCommand = "copy " + menu::batchFileName(slot) + " c:\\autoexec.bat >nul:";
    const std::string configCommand = "copy " + menu::configFileName(slot) + " c:\\config.sys >nul:";

    const std::string heading = " Configuring system for " + std::string(description);
    const std::string autoexecLine = "Reconfiguring " + std::string(description) + " Autoexec.bat";
    const std::string configLine = "Reconfiguring " + std::string(description) + " Config.sys";

    placeCentred(con, 12, heading.size());
    console::setColours(con, 10, 1);
    console::print(con, heading, console::End::Line);

    console::setColours(con, 14, 1);
    placeCentred(con, 14, autoexecLine.size());
    console::print(con, autoexecLine);
    SlotCopies copies;
    copies.autoexec = console::shellCommand(con, autoexecCommand);

    placeCentred(con, 16, configLine.size());
    console::print(con, configLine);
    copies.config = console::shellCommand(con, configCommand);

    // A machine restarted with a start-up file that could not be written would come up in
    // neither configuration: the program ends instead.
    if (!copies.writeFailed()) {
        warmRestart(con, slot);
    }
    // No restart took place: the shell's prompt continues below the progress lines.
    console::lineEnd(con);
    return copies;
}

console::AfterAction applyConfiguration(console::Console& con, int slot, std::string_view description) {
    return console::endProgram(copySlotAndRestart(con, slot, description).writeFailed() ? 1 : 0);
}

}  // namespace switching
