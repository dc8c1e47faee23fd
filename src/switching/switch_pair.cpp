#include "switching/switch_pair.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "console/failure.hpp"
#include "console/machine_requests.hpp"
#include "console/shell_command.hpp"
#include "platform/command_messages.hpp"
#include "platform/drive_c_switch.hpp"
#include "platform/stop_request.hpp"
#include "slots/slots.hpp"
#include "switching/keep_unsaved.hpp"
#include "switching/startup_names.hpp"

namespace switching {
namespace {

// How long a switch waits for another run's switch of the same drive C.
constexpr int kDriveWaitMs = 10000;

// One copy of the pair: the slot file, the command that copies it and its result.
struct PairCopy {
    std::string source;
    std::string command;
    std::string target;
    platform::CommandResult* result;
};

PairCopy copyOf(std::string source, std::string target, platform::CommandResult& result) {
    std::string command = "copy " + source + " " + target + " >nul:";
    return {std::move(source), std::move(command), std::move(target), &result};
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

platform::CommandResult copyStartupFile(console::Console& con, const PairCopy& copy,
                                        platform::StagedFiles& staged) {
    if (copy.source.empty()) {
        // No file of this kind to switch to: its start-up file stays, as for a slot without it.
        platform::CommandResult none("", platform::CommandOutcome::Failed);
        none.error = platform::FileError::FileNotFound;
        return none;
    }
    if (isDirectory(con, copy.target)) {
        platform::CommandResult refused("", platform::CommandOutcome::WriteFailed);
        refused.failedName = copy.target;
        refused.error = platform::FileError::AccessError;
        return refused;
    }
    return console::stagedCommand(con, copy.command, staged);
}

// A copy that did not stage its file, and not because the slot lacks it (a slot may hold one
// file of the pair alone: the other is still replaced).
bool failedCopy(const PairCopy& copy) {
    const platform::CommandResult& result = *copy.result;
    return result.outcome == platform::CommandOutcome::WriteFailed ||
           (result.outcome == platform::CommandOutcome::Failed &&
            !(result.error == platform::FileError::FileNotFound &&
              result.failedName == copy.source));
}

// What failed and why, the start of a failure line: "c:\config.sys: Access denied". A full
// directory is the failure report's "Too many files": no file of the switch is open then.
std::string failedFile(std::string_view name, platform::FileError error) {
    const std::string_view why = error == platform::FileError::TooManyFiles
                                     ? console::message::kTooManyFiles
                                     : platform::interpreterMessage(error);
    return std::string(name) + ": " + std::string(why);
}

void fail(SwitchResult& result, std::string line, platform::FileError error) {
    result.failure = std::move(line);
    result.error = error;
}

// A request to end ends the switch; the line says what drive C holds.
[[noreturn]] void endOnRequest(console::Console& con, std::string_view held) {
    console::Failure failure(console::Ending::Hangup);
    failure.message = "asked to end" + std::string(held);
    con.notes.push_back(failure.message);
    throw failure;
}

// Drive C, held from the first staged byte to the last rename: another run switching at the
// same time waits, so the pair on drive C is always one slot's. When another run holds it past
// the wait, the switch fails, changing nothing.
platform::DriveCLock takeDriveC(console::Console& con, void (*waiting)(), SwitchResult& result) {
    platform::FileError error = platform::FileError::None;
    platform::DriveCLock lock = console::holdDriveC(con, kDriveWaitMs, error, waiting);
    if (error == platform::FileError::Interrupted) {
        endOnRequest(con, whatDriveCHolds({}));
    }
    if (error == platform::FileError::Locked) {
        fail(result, failedFile("c:\\", error) + whatDriveCHolds({}), error);
    }
    if (lock.held()) {
        // What runs killed outright left behind: no live run holds them while drive C is ours.
        console::removeLeftovers(con);
    }
    return lock;
}

// Both files are written and flushed beside their targets before either is renamed; a
// request to end until then leaves the old pair and no temporary file.
void stagePair(console::Console& con, const PairCopy (&pair)[2], const SwitchNotices& notices,
               SwitchResult& result, platform::StagedFiles& staged) {
    constexpr SwitchStep kSteps[] = {SwitchStep::CopiesAutoexec, SwitchStep::CopiesConfig};
    try {
        for (std::size_t i = 0; i < 2; ++i) {
            if (notices.progress) {
                notices.progress(kSteps[i]);
            }
            if (!result.failed()) {
                *pair[i].result = copyStartupFile(con, pair[i], staged);
            }
        }
    } catch (const console::Failure& failure) {
        if (failure.ending != console::Ending::Hangup) {
            throw;
        }
        staged = {};
        endOnRequest(con, whatDriveCHolds({}));
    }
}

bool isStaged(const platform::StagedFiles& staged, std::string_view target) {
    return std::find(staged.names.begin(), staged.names.end(), target) != staged.names.end();
}

// Copies an interpreter carried out at once, without staging, are in place already; the
// first copy that failed fails the switch, its line saying which those are.
void checkCopies(const PairCopy (&pair)[2], SwitchResult& result,
                 const platform::StagedFiles& staged) {
    for (const PairCopy& copy : pair) {
        if (copy.result->outcome == platform::CommandOutcome::Done &&
            !isStaged(staged, copy.target)) {
            result.replaced.emplace_back(copy.target);
        }
    }
    for (const PairCopy& copy : pair) {
        if (failedCopy(copy)) {
            const platform::CommandResult& failed = *copy.result;
            const std::string what = failed.failedName.empty()
                                         ? copy.command + ": failed"
                                         : failedFile(failed.failedName, failed.error);
            fail(result, what + whatDriveCHolds(result.replaced), failed.error);
            return;
        }
    }
}

// The renames follow each other with a request to end held off while they run; a disk
// replaced whole (a virtual disk) gets its pair after them, and when that fails neither file
// is on it.
void commitPair(const PairCopy (&pair)[2], SwitchResult& result, platform::StagedFiles& staged,
                platform::DriveCSwitch& drive) {
    const platform::StopDeferral hold;
    std::size_t failed = 0;
    std::vector<std::size_t> inPlace;
    const platform::FileError error = platform::commitStaged(staged.writers, failed, inPlace);
    if (error != platform::FileError::None) {
        // Those put in place before the failure got their old files back, where they could.
        for (const std::size_t placed : inPlace) {
            result.replaced.push_back(staged.names[placed]);
        }
        fail(result, failedFile(staged.names[failed], error) + whatDriveCHolds(result.replaced),
             error);
    }
    const platform::FileError finished = drive.finish();
    if (error == platform::FileError::None && finished != platform::FileError::None) {
        for (const PairCopy& copy : pair) {
            if (copy.result->outcome == platform::CommandOutcome::Done) {
                copy.result->outcome = platform::CommandOutcome::WriteFailed;
                copy.result->failedName = copy.target;
                copy.result->error = finished;
            }
        }
        result.replaced.clear();
        fail(result, failedFile("c:\\", finished) + whatDriveCHolds({}), finished);
    }
    if (!result.failed()) {
        result.replaced.clear();
        for (const PairCopy& copy : pair) {
            if (copy.result->outcome == platform::CommandOutcome::Done) {
                result.replaced.emplace_back(copy.target);
            }
        }
    }
}

// The copies' reasons for refusing a file, where their messages do not say it.
std::vector<std::string> reasonsOf(const SwitchResult& result) {
    std::vector<std::string> reasons;
    for (const platform::CommandResult* copy : {&result.autoexec, &result.config}) {
        const std::string_view why = console::reasonFor(copy->error);
        if (copy->outcome != platform::CommandOutcome::Done && !why.empty()) {
            reasons.push_back(copy->failedName + ": " + std::string(why));
        }
    }
    return reasons;
}

}  // namespace

std::string whatDriveCHolds(const std::vector<std::string>& replaced) {
    if (replaced.empty()) {
        return "; drive C was not changed";
    }
    std::string text = "; only ";
    for (std::size_t i = 0; i < replaced.size(); ++i) {
        text += (i == 0 ? "" : " and ") + replaced[i];
    }
    return text + (replaced.size() == 1 ? " was replaced" : " were replaced");
}

namespace {

// The switch from a pair of source files; keep: drive C's files that no slot holds are kept
// first.
SwitchResult switchFrom(console::Console& con, const std::string& batchSource,
                        const std::string& configSource, const SwitchNotices& notices, bool keep,
                        int slot) {
    SwitchResult result;
    for (const std::string* source : {&batchSource, &configSource}) {
        if (!source->empty()) {
            requireRegular(con, *source);
        }
    }
    if (notices.progress) {
        notices.progress(SwitchStep::Begins);
    }

    const platform::DriveCLock lock = takeDriveC(con, notices.waiting, result);
    // The files drive C's DOS will read, decided under the lock: the configuration file its
    // kernel looks for, and the batch file the slot's configuration has its shell run.
    const StartupNames names = startupNamesForSlot(con, configSource);
    const PairCopy pair[2] = {copyOf(batchSource, names.batch, result.autoexec),
                              copyOf(configSource, names.config, result.config)};
    // Start-up files that no slot holds are kept first, under the same lock.
    if (!result.failed() && keep) {
        KeptCopies kept = keepUnsavedFiles(con, slot, names);
        for (std::size_t i = 0; i < kept.names.size(); ++i) {
            (kept.startups[i] == names.batch ? result.keptBatch : result.keptConfig) =
                kept.names[i];
        }
        result.kept = std::move(kept.names);
        if (!kept.failure.empty()) {
            fail(result, std::move(kept.failure), kept.error);
        }
    }

    // A disk replaced whole (a virtual disk) takes the pair in one step when the switch ends.
    platform::DriveCSwitch drive;
    platform::StagedFiles staged;
    stagePair(con, pair, notices, result, staged);

    if (!result.failed()) {
        checkCopies(pair, result, staged);
    }
    if (!result.failed()) {
        commitPair(pair, result, staged, drive);
    }
    staged = {};  // whatever was not put in place goes
    if (platform::stopRequested()) {
        endOnRequest(con, result.failed() ? "" : " after drive C was switched");
    }
    result.reasons = reasonsOf(result);
    return result;
}

}  // namespace

SwitchResult switchPair(console::Console& con, int slot, const SwitchNotices& notices) {
    return switchFrom(con, slots::batchFileName(slot), slots::configFileName(slot), notices, true,
                      slot);
}

SwitchResult switchBack(console::Console& con, const PairSources& sources,
                        const SwitchNotices& notices) {
    return switchFrom(con, sources.batch, sources.config, notices, false, 0);
}

}  // namespace switching
