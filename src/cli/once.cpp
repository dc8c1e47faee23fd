/*
 * Runs a program while a slot's pair is on drive C, then puts the earlier pair back. What drive C
 * holds is noted first, because the switch replaces it; applied then carries the names of any kept
 * copies from the switch to the way back. Lines from all the steps end up in one report.
 */
#include "cli/once.hpp"

#include <string>
#include <utility>

#include "cli/guarded.hpp"
#include "slots/slots.hpp"
#include "switching/active_slot.hpp"

namespace cli {
namespace {

bool hasStartupFiles(console::Console& con) {
    const switching::StartupFiles now = switching::readStartupFiles(con);
    return now.autoexec || now.config;
}

// The reasons are passed on even when the switch back succeeds; only a failure changes the status.
void addSwitchBack(Report& report, const switching::SwitchResult& back, const std::string& to) {
    report.errors.insert(report.errors.end(), back.reasons.begin(), back.reasons.end());
    if (back.failed()) {
        report.errors.push_back("switching back to " + to + ": " + back.failure);
        report.status = 1;
        return;
    }
    report.out.emplace_back("Switched back to " + to + ".");
}

}  // namespace

Report applySlotOnce(console::Console& con, int slot, void (*waiting)(),
                     const std::function<int(Report& applied, std::string& why)>& run) {
    int before = 0;
    bool hadFiles = false;
    Report found = guarded(con, [&](Report&) {
        before = switching::slotInForce(con);
        hadFiles = before != 0 || hasStartupFiles(con);
    });
    // Nothing has been switched yet, so there is nothing to undo.
    if (found.status != 0) {
        return found;
    }
    switching::SwitchResult applied;
    Report report = applySlot(con, slot, waiting, &applied);
    if (report.status != 0) {
        return report;
    }
    std::string why;
    const int status = run(report, why);
    // A negative status doesn't return early: the slot is already applied and drive C must still
    // be switched back.
    if (status < 0) {
        report.errors.push_back(why);
    }
    Report back = guarded(con, [&](Report& step) {
        if (before == slot) {
            step.out.emplace_back("Drive C keeps slot " + std::to_string(slot) +
                                  ", the pair it held before.");
        } else if (before != 0) {
            addSwitchBack(step, switching::switchPair(con, before),
                          "slot " + std::to_string(before));
        } else if (!applied.kept.empty()) {
            addSwitchBack(step, switching::switchBack(con, {applied.keptBatch, applied.keptConfig}),
                          "the start-up files kept");
        } else if (!hadFiles) {
            // There is no pair to return to, so this is only a notice: the step's status stays 0
            // and the program's own status stands.
            step.errors.emplace_back("drive C held no start-up files before; slot " +
                                     std::to_string(slot) + "'s stay");
        }
    });
    report.out.insert(report.out.end(), std::make_move_iterator(back.out.begin()),
                      std::make_move_iterator(back.out.end()));
    report.errors.insert(report.errors.end(), back.errors.begin(), back.errors.end());
    if (back.status != 0) {
        report.status = 1;
    } else {
        // With the way back clean, a program status of 3 is returned as 3, and -1 (not started) as
        // 1.
        report.status = status < 0 ? 1 : status;
    }
    return report;
}

}  // namespace cli
