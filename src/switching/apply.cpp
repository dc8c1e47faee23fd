#include "switching/apply.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "console/colours.hpp"
#include "console/console.hpp"
#include "console/failure.hpp"
#include "console/machine_requests.hpp"
#include "console/screen.hpp"
#include "console/shell_command.hpp"
#include "platform/command_messages.hpp"
#include "platform/drive_c_switch.hpp"
#include "platform/files.hpp"
#include "platform/stop_request.hpp"
#include "slots/slots.hpp"
#include "switching/keep_unsaved.hpp"
#include "switching/restart.hpp"

namespace switching {

namespace colour = console::colour;
namespace {

// How long a switch waits for another run's switch of the same drive C.
constexpr int kDriveWaitMs = 10000;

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
        throw console::Failure(console::messageFor(platform::FileError::AccessError), dosName);
    }
}

platform::CommandResult copyStartupFile(console::Console& con, const std::string& command,
                                        std::string_view target, platform::StagedFiles& staged) {
    if (isDirectory(con, target)) {
        platform::CommandResult refused("", platform::CommandOutcome::WriteFailed);
        refused.failedName = std::string(target);
        refused.error = platform::FileError::AccessError;
        return refused;
    }
    return console::stagedCommand(con, command, staged);
}

// A copy that did not stage its file, and not because the slot lacks it (a slot may hold one
// file of the pair alone: the other is still replaced).
bool failedCopy(const platform::CommandResult& copy, const std::string& source) {
    return copy.outcome == platform::CommandOutcome::WriteFailed ||
           (copy.outcome == platform::CommandOutcome::Failed &&
            !(copy.error == platform::FileError::FileNotFound && copy.failedName == source));
}

// "; drive C was not changed", or which files are in place when some are.
std::string outcome(const std::vector<std::string>& replaced) {
    if (replaced.empty()) {
        return "; drive C was not changed";
    }
    std::string text = "; only ";
    for (std::size_t i = 0; i < replaced.size(); ++i) {
        text += (i == 0 ? "" : " and ") + replaced[i];
    }
    return text + (replaced.size() == 1 ? " was replaced" : " were replaced");
}

std::string failureText(const platform::CommandResult& copy, std::string_view command) {
    if (copy.failedName.empty()) {
        return std::string(command) + ": failed";
    }
    return copy.failedName + ": " + std::string(platform::interpreterMessage(copy.error));
}

// A request to end ends the switch; the line says what drive C holds.
[[noreturn]] void endOnRequest(console::Console& con, std::string_view held) {
    console::Failure failure(console::Ending::Hangup);
    failure.message = "asked to end" + std::string(held);
    con.notes.push_back(failure.message);
    throw failure;
}

}  // namespace

SlotCopies copySlotAndRestart(console::Console& con, int slot, std::string_view description,
                              void (*waiting)()) {
    console::clearScreen(con);

    const std::string autoexecSource = slots::batchFileName(slot);
    const std::string configSource = slots::configFileName(slot);
    const std::string autoexecCommand = "copy " + autoexecSource + " c:\\autoexec.bat >nul:";
    const std::string configCommand = "copy " + configSource + " c:\\config.sys >nul:";

    const std::string heading = " Configuring system for " + std::string(description);
    const std::string autoexecLine = "Reconfiguring " + std::string(description) + " Autoexec.bat";
    const std::string configLine = "Reconfiguring " + std::string(description) + " Config.sys";

    requireRegular(con, autoexecSource);
    requireRegular(con, configSource);

    placeCentred(con, 12, heading.size());
    console::setColours(con, colour::kLightGreen, colour::kBlue);
    console::print(con, heading, console::End::Line);

    SlotCopies copies;
    // Drive C is held from the first staged byte to the last rename: another run switching
    // at the same time waits, so the pair on drive C is always one slot's.
    platform::FileError lockError = platform::FileError::None;
    const platform::DriveCLock lock = console::holdDriveC(con, kDriveWaitMs, lockError, waiting);
    if (lockError == platform::FileError::Interrupted) {
        endOnRequest(con, "; drive C was not changed");
    }
    if (lockError == platform::FileError::Locked) {
        copies.failure =
            "c:\\: " + std::string(platform::interpreterMessage(lockError)) + outcome({});
    }
    if (lock.held()) {
        // What runs killed outright left behind: no live run holds them while drive C is ours.
        console::removeLeftovers(con);
    }

    // Start-up files that no slot holds are kept first, under the same lock.
    if (copies.failure.empty()) {
        keepUnsavedPair(con, slot);
    }

    // A disk replaced whole (a virtual disk) takes the pair in one step when the switch ends.
    platform::DriveCSwitch drive;
    platform::StagedFiles staged;
    console::setColours(con, colour::kYellow, colour::kBlue);
    try {
        // Both files are written and flushed beside their targets before either is renamed;
        // a request to end until then leaves the old pair and no temporary file.
        placeCentred(con, 14, autoexecLine.size());
        console::print(con, autoexecLine);
        if (copies.failure.empty()) {
            copies.autoexec = copyStartupFile(con, autoexecCommand, "c:\\autoexec.bat", staged);
        }
        placeCentred(con, 16, configLine.size());
        console::print(con, configLine);
        if (copies.failure.empty()) {
            copies.config = copyStartupFile(con, configCommand, "c:\\config.sys", staged);
        }
    } catch (const console::Failure& failure) {
        if (failure.ending != console::Ending::Hangup) {
            throw;
        }
        staged = {};
        endOnRequest(con, "; drive C was not changed");
    }

    // Copies an interpreter carried out at once, without staging, are in place already.
    std::vector<std::string> replaced;
    const std::pair<const platform::CommandResult*, const char*> steps[] = {
        {&copies.autoexec, "c:\\autoexec.bat"}, {&copies.config, "c:\\config.sys"}};
    for (const auto& [copy, target] : steps) {
        const bool isStaged =
            std::find(staged.names.begin(), staged.names.end(), target) != staged.names.end();
        if (copy->outcome == platform::CommandOutcome::Done && !isStaged) {
            replaced.emplace_back(target);
        }
    }
    if (copies.failure.empty()) {
        if (failedCopy(copies.autoexec, autoexecSource)) {
            copies.failure = failureText(copies.autoexec, autoexecCommand) + outcome(replaced);
        } else if (failedCopy(copies.config, configSource)) {
            copies.failure = failureText(copies.config, configCommand) + outcome(replaced);
        }
    }
    if (copies.failure.empty()) {
        // The renames follow each other with a request to end held off while they run.
        const platform::StopDeferral hold;
        std::size_t failed = 0;
        const platform::FileError error = platform::commitStaged(staged.writers, failed);
        if (error != platform::FileError::None) {
            replaced.insert(replaced.end(), staged.names.begin(),
                            staged.names.begin() + static_cast<std::ptrdiff_t>(failed));
            copies.failure = staged.names[failed] + ": " +
                             std::string(platform::interpreterMessage(error)) + outcome(replaced);
        }
        // A disk replaced whole gets its pair now; when that fails, neither file is on it.
        const platform::FileError finished = drive.finish();
        if (error == platform::FileError::None && finished != platform::FileError::None) {
            for (auto [result, name] : {std::pair{&copies.autoexec, "c:\\autoexec.bat"},
                                        std::pair{&copies.config, "c:\\config.sys"}}) {
                if (result->outcome == platform::CommandOutcome::Done) {
                    result->outcome = platform::CommandOutcome::WriteFailed;
                    result->failedName = name;
                    result->error = finished;
                }
            }
            copies.failure =
                "c:\\: " + std::string(platform::interpreterMessage(finished)) + outcome({});
        }
    }
    staged = {};  // whatever was not put in place goes
    if (platform::stopRequested()) {
        endOnRequest(con, copies.failure.empty() ? " after drive C was switched" : "");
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
    if (!copies.failure.empty()) {
        con.notes.push_back(copies.failure);
    }
    return console::endProgram(copies.writeFailed() ? 1 : 0);
}

}  // namespace switching
