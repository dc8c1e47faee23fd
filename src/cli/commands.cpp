#include "cli/commands.hpp"

#include <functional>
#include <new>

#include "console/failure.hpp"
#include "console/text_file.hpp"
#include "menu/menu_file.hpp"
#include "menu/menu_state.hpp"
#include "slots/slots.hpp"
#include "switching/active_slot.hpp"
#include "switching/apply.hpp"
#include "switching/quit_report.hpp"

namespace cli {
namespace {

// A text from a file for a line of output: control codes (tabs, a stray carriage return,
// escape) become blanks, so nothing in a file can move the terminal's cursor or send it a
// sequence.
std::string printable(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code == 127) {
            c = ' ';
        }
    }
    return out;
}

std::string failureLine(const console::Failure& failure) {
    if (failure.ending == console::Ending::Hangup && failure.message.empty()) {
        return "asked to end";
    }
    return failure.subject.empty() ? failure.message : failure.subject + ": " + failure.message;
}

// Runs an action; a failure it meets ends it with status 1 and its line on standard error.
Report guarded(console::Console& con, const std::function<void(Report&)>& action) {
    Report report;
    try {
        action(report);
    } catch (const console::Failure& failure) {
        console::abandonFiles(con);
        report.status = 1;
        report.errors.push_back(failureLine(failure));
    } catch (const std::bad_alloc&) {
        console::abandonFiles(con);
        report.status = 1;
        report.errors.emplace_back(console::message::kOutOfMemory);
    }
    return report;
}

}  // namespace

Report listSlots(console::Console& con) {
    return guarded(con, [&con](Report& report) {
        menu::MenuState menu;
        menu::readMenuFile(con, menu);
        const switching::StartupFiles now = switching::readStartupFiles(con);
        for (int slot = 1; slot <= slots::kSlotCount; ++slot) {
            std::string line = std::to_string(slot);
            if (switching::isActiveSlot(con, slot, now)) {
                line += '*';
            }
            line += "  " + printable(menu.entries[static_cast<std::size_t>(slot)]);
            report.out.push_back(std::move(line));
        }
    });
}

Report currentConfiguration(console::Console& con) {
    return guarded(con, [&con](Report& report) {
        report.out.push_back(printable(switching::currentLevel(con)));
    });
}

Report applySlot(console::Console& con, int slot, void (*waiting)()) {
    return guarded(con, [&con, slot, waiting](Report& report) {
        menu::MenuState menu;
        switching::SlotCopies copies;
        try {
            menu::readMenuFile(con, menu);
            copies = switching::copySlotAndRestart(
                con, slot, menu.entries[static_cast<std::size_t>(slot)], waiting);
        } catch (console::Failure& failure) {
            // Asked to end before the switch began (the switch says what it holds itself).
            if (failure.ending == console::Ending::Hangup && failure.message.empty()) {
                failure.message = "asked to end; drive C was not changed";
            }
            throw;
        }
        if (copies.writeFailed()) {
            report.errors.push_back(copies.failure);
            report.status = 1;
            return;
        }
        // A slot file that is not there left its start-up file as it was: said, and status 1.
        for (const platform::CommandResult* copy : {&copies.autoexec, &copies.config}) {
            if (copy->outcome != platform::CommandOutcome::Done) {
                report.errors.push_back(copy->failedName + ": " +
                                        std::string(console::messageFor(copy->error)));
                report.status = 1;
            }
        }
        if (report.status != 0) {
            return;
        }
        report.out.push_back("Applied configuration " + std::to_string(slot) + ": " +
                             printable(menu.entries[static_cast<std::size_t>(slot)]));
    });
}

}  // namespace cli
