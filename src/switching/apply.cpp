#include "switching/apply.hpp"

#include <string>

#include "console/colours.hpp"
#include "console/console.hpp"
#include "console/failure.hpp"
#include "console/machine.hpp"
#include "console/screen.hpp"
#include "console/shell_command.hpp"
#include "platform/drive_c_switch.hpp"
#include "platform/files.hpp"
#include "platform/stop_request.hpp"
#include "slots/slots.hpp"
#include "switching/keep_unsaved.hpp"
#include "switching/restart.hpp"

namespace switching {

namespace colour = console::colour;
namespace {

// Positions a progress text at its centring column; a text too long to be centred starts in
// column 1 and wraps, so that every description can be applied.
void placeCentred(console::Console& con, int row, std::size_t length) {
    const int col = console::centreColumn(length);
    console::locate(con, row, col < 1 ? 1 : col);
}

// A start-up file that is a directory cannot be written: the copy would go into it.
bool isDirectory(console::Console& con, std::string_view dosName) {
    const platform::DosPath target = console::resolveName(con, dosName);
    return target.error == platform::FileError::None && platform::isDirectory(target);
}

// A slot file that is there must be a regular file: a pipe or a device may never end, and
// the pair is copied as one step that nothing breaks off.
void requireRegular(console::Console& con, std::string_view dosName) {
    const platform::DosPath source = console::resolveName(con, dosName);
    if (source.error != platform::FileError::None || source.image) {
        return;
    }
    const platform::FileKind kind = platform::fileStatus(source.path, platform::Links::Follow).kind;
    if (kind != platform::FileKind::Missing && kind != platform::FileKind::Regular) {
        throw console::Failure(console::messageFor(platform::FileError::AccessError));
    }
}

platform::CommandResult copyStartupFile(console::Console& con, const std::string& command,
                                        std::string_view target) {
    if (isDirectory(con, target)) {
        platform::CommandResult refused("", platform::CommandOutcome::WriteFailed);
        refused.failedName = std::string(target);
        refused.error = platform::FileError::AccessError;
        return refused;
    }
    return console::shellCommand(con, command);
}

}  // namespace

bool SlotCopies::writeFailed() const {
    return autoexec.outcome == platform::CommandOutcome::WriteFailed ||
           config.outcome == platform::CommandOutcome::WriteFailed;
}

SlotCopies copySlotAndRestart(console::Console& con, int slot, std::string_view description) {
    console::clearScreen(con);

    const std::string autoexecCommand =
        "copy " + slots::batchFileName(slot) + " c:\\autoexec.bat >nul:";
    const std::string configCommand =
        "copy " + slots::configFileName(slot) + " c:\\config.sys >nul:";

    const std::string heading = " Configuring system for " + std::string(description);
    const std::string autoexecLine = "Reconfiguring " + std::string(description) + " Autoexec.bat";
    const std::string configLine = "Reconfiguring " + std::string(description) + " Config.sys";

    requireRegular(con, slots::batchFileName(slot));
    requireRegular(con, slots::configFileName(slot));
    keepUnsavedPair(con, slot);  // start-up files that no slot holds are copied first

    placeCentred(con, 12, heading.size());
    console::setColours(con, colour::kLightGreen, colour::kBlue);
    console::print(con, heading, console::End::Line);

    SlotCopies copies;
    {
        // A request to end (a signal, the terminal gone) waits until both copies are done, so
        // that drive C never holds half a pair.
        const platform::StopHold hold;
        platform::DriveCSwitch drive;
        console::setColours(con, colour::kYellow, colour::kBlue);
        placeCentred(con, 14, autoexecLine.size());
        console::print(con, autoexecLine);
        copies.autoexec = copyStartupFile(con, autoexecCommand, "c:\\autoexec.bat");

        placeCentred(con, 16, configLine.size());
        console::print(con, configLine);
        copies.config = copyStartupFile(con, configCommand, "c:\\config.sys");
        // A disk replaced whole takes the pair in one step; if that fails, neither file is
        // on drive C.
        const platform::FileError finished = drive.finish();
        if (finished != platform::FileError::None) {
            for (auto [result, name] : {std::pair{&copies.autoexec, "c:\\autoexec.bat"},
                                        std::pair{&copies.config, "c:\\config.sys"}}) {
                if (result->outcome == platform::CommandOutcome::Done) {
                    result->outcome = platform::CommandOutcome::WriteFailed;
                    result->failedName = name;
                    result->error = finished;
                }
            }
        }
    }
    if (platform::stopRequested()) {
        throw console::Failure(console::Ending::Hangup);
    }

    // A machine restarted with a start-up file that could not be written would come up in
    // neither configuration: the program ends instead.
    if (!copies.writeFailed()) {
        warmRestart(con, slot);
    }
    // No restart took place: the shell's prompt continues below the progress lines.
    console::lineEnd(con);
    return copies;
}

console::AfterAction applyConfiguration(console::Console& con, int slot,
                                        std::string_view description) {
    const SlotCopies copies = copySlotAndRestart(con, slot, description);
    // The screen shows the copy's own message; standard error says why a file was refused.
    for (const platform::CommandResult* copy : {&copies.autoexec, &copies.config}) {
        const std::string_view reason = console::reasonFor(copy->error);
        if (copy->outcome != platform::CommandOutcome::Done && !reason.empty()) {
            con.notes.push_back(copy->failedName + ": " + std::string(reason));
        }
    }
    return console::endProgram(copies.writeFailed() ? 1 : 0);
}

}  // namespace switching
