#include "cli/commands.hpp"

#include <functional>
#include <new>
#include <utility>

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

// A text from a file made fit for a line of output, in place: control codes (tabs, a stray
// carriage return, escape) become blanks, so nothing in a file can move the terminal's cursor
// or send it a sequence.
std::string printable(std::string text) {
    for (char& c : text) {
        const auto code = static_cast<unsigned char>(c);
        c = code < 32 || code == 127 ? ' ' : c;  // a store for every byte: the loop vectorises
    }
    return text;
}

std::string failureLine(const console::Failure& failure) {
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

// The line for a copy that did not take place: the file that stopped it and why.
std::string copyFailure(const platform::CommandResult& result, std::string_view command) {
    if (result.failedName.empty()) {
        return std::string(command) + ": failed";
    }
    return result.failedName + ": " + std::string(console::messageFor(result.error));
}

}  // namespace

Report listSlots(console::Console& con) {
    return guarded(con, [&con](Report& report) {
        menu::MenuState menu;
        menu::readMenuFile(con, menu);
        const switching::StartupFiles now = switching::readStartupFiles(con);
        for (int slot = 1; slot <= slots::kSlotCount; ++slot) {
            std::string head = std::to_string(slot);
            if (switching::isActiveSlot(con, slot, now)) {
                head += '*';
            }
            head += "  ";
            report.out.push_back(
                Line{std::move(head),
                     printable(std::move(menu.entries[static_cast<std::size_t>(slot)]))});
        }
    });
}

Report currentConfiguration(console::Console& con) {
    return guarded(con, [&con](Report& report) {
        report.out.push_back(Line{"", printable(switching::currentLevel(con))});
    });
}

Report applySlot(console::Console& con, int slot) {
    return guarded(con, [&con, slot](Report& report) {
        menu::MenuState menu;
        menu::readMenuFile(con, menu);
        std::string& description = menu.entries[static_cast<std::size_t>(slot)];
        const switching::SlotCopies copies = switching::copySlotAndRestart(con, slot, description);
        const std::pair<const platform::CommandResult*, std::string> steps[] = {
            {&copies.autoexec, "copy " + slots::batchFileName(slot) + " c:\\autoexec.bat"},
            {&copies.config, "copy " + slots::configFileName(slot) + " c:\\config.sys"},
        };
        for (const auto& [result, command] : steps) {
            if (result->outcome != platform::CommandOutcome::Done) {
                report.errors.push_back(copyFailure(*result, command));
                report.status = 1;
            }
        }
        if (report.status == 0) {
            report.out.push_back(Line{"Applied configuration " + std::to_string(slot) + ": ",
                                      printable(std::move(description))});
        }
    });
}

}  // namespace cli
