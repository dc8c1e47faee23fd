#include "switching/apply.hpp"

#include <string>
#include <vector>

#include "console/colours.hpp"
#include "console/console.hpp"
#include "console/screen.hpp"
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

// The line before each copy, on its row, in yellow: the copy prints its own message after it.
struct CopyLine {
    SwitchStep step;
    int row;
    const char* file;
};
constexpr CopyLine kCopyLines[] = {{SwitchStep::CopiesAutoexec, 14, " Autoexec.bat"},
                                   {SwitchStep::CopiesConfig, 16, " Config.sys"}};

// The progress lines: the heading in light green once the slot's files are found fit, then a
// line before each copy.
void showProgress(console::Console& con, std::string_view description, SwitchStep step) {
    if (step == SwitchStep::Begins) {
        const std::string heading = " Configuring system for " + std::string(description);
        placeCentred(con, 12, heading.size());
        console::setColours(con, colour::kLightGreen, colour::kBlue);
        console::print(con, heading, console::End::Line);
        return;
    }
    // The colours change only now: a failure in between (keeping drive C's files) reports in
    // the heading's.
    if (step == SwitchStep::CopiesAutoexec) {
        console::setColours(con, colour::kYellow, colour::kBlue);
    }
    for (const CopyLine& copy : kCopyLines) {
        if (copy.step == step) {
            const std::string line = "Reconfiguring " + std::string(description) + copy.file;
            placeCentred(con, copy.row, line.size());
            console::print(con, line);
        }
    }
}

// The note that names the kept copies: a line of the screen below the copies, in their
// yellow on blue, whatever became of the switch.
constexpr int kKeptRow = 18;
void showKept(console::Console& con, const std::vector<std::string>& kept) {
    const std::string line = keptSentence(kept);
    if (line.empty()) {
        return;
    }
    placeCentred(con, kKeptRow, line.size());
    console::setColours(con, colour::kYellow, colour::kBlue);
    console::print(con, line);
}

// The screen shows the copies' own messages; standard error says why a file was refused and
// what failed.
void noteFailure(console::Console& con, const SwitchResult& result) {
    con.notes.insert(con.notes.end(), result.reasons.begin(), result.reasons.end());
    if (result.failed()) {
        con.notes.push_back(result.failure);
    }
}

}  // namespace

SwitchResult copySlotAndRestart(console::Console& con, int slot, std::string_view description,
                                void (*waiting)()) {
    console::clearScreen(con);
    SwitchNotices notices;
    notices.waiting = waiting;
    notices.progress = [&con, description](SwitchStep step) {
        showProgress(con, description, step);
    };
    SwitchResult result = switchPair(con, slot, notices);
    showKept(con, result.kept);
    restartAfterSwitch(con, slot, result);
    // No restart took place: the shell's prompt continues below the progress lines.
    console::lineEnd(con);
    return result;
}

console::AfterAction applyConfiguration(console::Console& con, int slot,
                                        std::string_view description) {
    const SwitchResult result = copySlotAndRestart(con, slot, description);
    noteFailure(con, result);
    return console::endProgram(result.failed() ? 1 : 0);
}

}  // namespace switching
