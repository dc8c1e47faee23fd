/*
 * Builds reports for the actions that list the slots, name the one in force, show the current
 * configuration and apply a slot. Each action runs its work as a lambda handed to guarded, which
 * supplies the Report that the lambda fills with output lines, error lines and a status. The slot
 * in force is found by comparing drive C's start-up files, read once per action, with each slot in
 * turn. Applying a slot goes further: it switches the pair, runs the restart step and then turns
 * the result into lines and a status.
 */
#include "cli/commands.hpp"

#include <utility>

#include "cli/guarded.hpp"
#include "console/failure.hpp"
#include "console/text_file.hpp"
#include "menu/menu_file.hpp"
#include "menu/menu_state.hpp"
#include "slots/slots.hpp"
#include "switching/active_slot.hpp"
#include "switching/keep_unsaved.hpp"
#include "switching/quit_report.hpp"
#include "switching/restart.hpp"
#include "switching/switch_pair.hpp"

namespace cli {
namespace {

// How many of the slot's two files are there.
int filesOf(console::Console& con, int slot) {
    // The sum runs from 0 to 2 and listSlots uses it as an index into kStates, so the two must
    // change together: one file present gives 1, "partial".
    return (switching::dosFileSize(con, slots::batchFileName(slot)) ? 1 : 0) +
           (switching::dosFileSize(con, slots::configFileName(slot)) ? 1 : 0);
}

}  // namespace

Report listSlots(console::Console& con, ListForm form) {
    return guarded(con, [&con, form](Report& report) {
        menu::MenuState menu;
        menu::readMenuFile(con, menu);
        const switching::StartupFiles now = switching::readStartupFiles(con);
        // Stays true once one slot has matched, which keeps back the line about files in no slot.
        bool held = false;
        for (int slot = 1; slot <= slots::kSlotCount; ++slot) {
            const bool active = switching::isActiveSlot(con, slot, now);
            held = held || active;
            std::string head = std::to_string(slot);
            // An active slot is called "active" without its files being counted. Slot 3 with one
            // file gives the head "3", tab, "partial", tab.
            if (form == ListForm::Tsv) {
                static constexpr const char* kStates[] = {"empty", "partial", "saved"};
                head += '\t';
                head += active ? "active" : kStates[filesOf(con, slot)];
                head += '\t';
            } else {
                head += active ? "*  " : "  ";
            }
            // The entry is moved out, not copied, which is sound because the loop visits each slot
            // once. Entries are indexed by the slot number itself, from 1.
            report.out.emplace_back(
                std::move(head),
                printableInPlace(std::move(menu.entries[static_cast<std::size_t>(slot)])));
        }
        if (form == ListForm::Text && !held && (now.autoexec || now.config)) {
            report.out.emplace_back(
                "Drive C's start-up files are in no slot (--save N keeps them as slot N).");
        }
        // The tab-separated form gets neither closing line, so each of its lines describes one
        // slot.
        const int kept = form == ListForm::Text ? switching::keptCopiesOnDriveC(con) : 0;
        if (kept > 0) {
            report.out.emplace_back("Drive C holds " + std::to_string(kept) +
                                    (kept == 1 ? " kept start-up file" : " kept start-up files") +
                                    " (c:\\autoexec.bak, c:\\config.bak and the next names).");
        }
    });
}

// Slots are tried in ascending order and the first match ends the search, so if slots 2 and 5 both
// match, the report says 2.
Report activeSlot(console::Console& con) {
    return guarded(con, [&con](Report& report) {
        const switching::StartupFiles now = switching::readStartupFiles(con);
        for (int slot = 1; slot <= slots::kSlotCount; ++slot) {
            if (switching::isActiveSlot(con, slot, now)) {
                report.out.push_back(std::to_string(slot));
                return;
            }
        }
        report.status = 1;
        report.errors.emplace_back("drive C's start-up files are in no slot");
    });
}

Report currentConfiguration(console::Console& con) {
    return guarded(con, [&con](Report& report) {
        report.out.push_back(Line{"", printable(switching::currentLevel(con))});
    });
}

// The menu is read before the switch, so a failure to read it stops the action before switchPair
// is called.
Report applySlot(console::Console& con, int slot, void (*waiting)(),
                 switching::SwitchResult* outcome) {
    return guarded(con, [&con, slot, waiting, outcome](Report& report) {
        menu::MenuState menu;
        switching::SwitchResult result;
        try {
            menu::readMenuFile(con, menu);
            switching::SwitchNotices notices;
            notices.waiting = waiting;
            result = switching::switchPair(con, slot, notices);
            switching::restartAfterSwitch(con, slot, result);
        } catch (console::Failure& failure) {
            // Asked to end before the switch began (the switch says what it holds itself).
            if (failure.ending == console::Ending::Hangup && failure.message.empty()) {
                failure.message = "asked to end" + switching::whatDriveCHolds({});
            }
            // The failure was caught by reference, so rethrowing it carries the message set above.
            throw;
        }
        // Filled before the result is judged, so the caller also gets a failed switch's result;
        // when a failure is thrown, outcome is left as it was.
        if (outcome != nullptr) {
            *outcome = result;
        }
        report.errors = result.reasons;
        // Copies made are said whatever became of the switch, after the line that says it.
        const std::string keptLine = switching::keptSentence(result.kept);
        const auto sayKept = [&report, &keptLine] {
            if (!keptLine.empty()) {
                report.out.push_back(keptLine);
            }
        };
        if (result.failed()) {
            sayKept();
            report.errors.push_back(result.failure);
            report.status = 1;
            return;
        }
        // A slot file that is not there left its start-up file as it was: said, and status 1.
        const auto missing = [](const platform::CommandResult& copy) {
            return copy.outcome != platform::CommandOutcome::Done &&
                   copy.error == platform::FileError::FileNotFound;
        };
        // Tested before the loop below, so that two missing files give one line about the slot
        // instead of one for each file.
        if (missing(result.autoexec) && missing(result.config)) {
            report.errors.push_back(noFilesLine(slot));
            report.status = 1;
            return;
        }
        for (const platform::CommandResult* copy : {&result.autoexec, &result.config}) {
            if (copy->outcome != platform::CommandOutcome::Done) {
                report.errors.push_back(copy->failedName + ": " +
                                        std::string(console::messageFor(copy->error)));
                report.status = 1;
            }
        }
        // One copy that was not done is enough to leave out the "Applied" line, even when the
        // other was done.
        if (report.status != 0) {
            sayKept();
            return;
        }
        report.out.emplace_back(
            "Applied configuration " + std::to_string(slot) + ": ",
            printableInPlace(std::move(menu.entries[static_cast<std::size_t>(slot)])));
        sayKept();
    });
}

}  // namespace cli
