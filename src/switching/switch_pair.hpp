#pragma once
// The switch of a pair as one transaction: drive C held against other runs, drive C's unsaved
// start-up files kept first, both of the slot's files staged beside their targets, then put
// in place together. F10 and the command line's --apply both run it.

#include <functional>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "platform/platform.hpp"

namespace console {
struct Console;
}  // namespace console

namespace switching {

// Where a switch stands, for a screen that shows its progress.
enum class SwitchStep {
    Begins,          // the slot's files are fit to copy; drive C is taken next
    CopiesAutoexec,  // c:\autoexec.bat is copied next; the copy prints at the cursor
    CopiesConfig,    // c:\config.sys is copied next
};

// What the one who runs a switch is told; either may be left out.
struct SwitchNotices {
    // Called once if another run's switch of drive C is waited for.
    void (*waiting)() = nullptr;
    // Called at each step, in order; a step is told even when a failure before it means its
    // copy is not made.
    std::function<void(SwitchStep)> progress;
};

// How a switch went.
struct SwitchResult {
    // The two copies, as the command interpreter carried them out.
    platform::CommandResult autoexec;
    platform::CommandResult config;
    // The start-up files that hold the slot's files now, in the pair's order.
    std::vector<std::string> replaced;
    // The names drive C's start-up files were kept under, when no slot held them.
    std::vector<std::string> kept;
    // The same by kind: the kept copy of the batch file and of the configuration file, empty
    // where that file was not kept.
    std::string keptBatch;
    std::string keptConfig;
    // Why a file was refused, where its message does not say it: "c:\config.sys: a link owned
    // by another user is not followed".
    std::vector<std::string> reasons;
    // Empty when the switch went through; otherwise what failed, why and what drive C holds:
    // "c:\config.sys: Access denied; drive C was not changed".
    std::string failure;
    // The file error the failure line names (None when a command failed of itself).
    platform::FileError error = platform::FileError::None;

    bool failed() const { return !failure.empty(); }
};

// Switches drive C to slot's pair. A slot file that is no regular file is refused before
// anything else (a console::Failure). A request to end before the pair is put in place leaves
// the old pair; one at any time ends the switch with a console::Failure (Ending::Hangup) whose
// line, also added to the console's notes, says what drive C holds. A slot that lacks one file
// of the pair still has the other replaced.
SwitchResult switchPair(console::Console& con, int slot, const SwitchNotices& notices = {});

// The files a switch back copies: drive C's kept copies of a pair that no slot held.
struct PairSources {
    std::string batch;  // DOS names; a file that is not there leaves its start-up file
    std::string config;
};

// Switches drive C back to a pair kept by an earlier switch, the same way, keeping nothing.
SwitchResult switchBack(console::Console& con, const PairSources& sources,
                        const SwitchNotices& notices = {});

// The end of a failure line, saying what drive C holds after it: "; drive C was not changed"
// when nothing was replaced, else "; only c:\autoexec.bat was replaced".
std::string whatDriveCHolds(const std::vector<std::string>& replaced);

}  // namespace switching
