#include "menu/program.hpp"

#include <new>
#include <utility>

#include "console/console.hpp"
#include "console/failure.hpp"
#include "console/screen.hpp"
#include "console/text_file.hpp"
#include "menu/dispatch.hpp"
#include "menu/main_menu.hpp"
#include "platform/process.hpp"
#include "switching/active_slot.hpp"

namespace menu {
namespace {

// Ends the run on an unhandled failure: files being written keep their old content, then the
// report.
int endWithReport(console::Console& con, const console::Failure& failure) {
    console::abandonFiles(con);
    try {
        console::failureReport(con, failure);
    } catch (const console::Failure&) {
        // The terminal went away during the report: nothing more can be shown.
    }
    return 1;
}

// With BOOTMENU_SELECT=active the menu opens on the slot in force; a drive C that cannot be
// read leaves it on slot 1, and the switch or F1 says why when asked.
void selectFirst(console::Console& con, MenuState& menu) {
    if (platform::variable("BOOTMENU_SELECT") != "active") {
        return;
    }
    try {
        const int slot = switching::slotInForce(con);
        menu.openOn = slot == 0 ? 1 : slot;
    } catch (const console::Failure& failure) {
        if (failure.ending == console::Ending::Hangup) {
            throw;
        }
    }
}

int runMenu(console::Console& con, std::optional<console::Failure>* failed) {
    MenuState menu;
    try {
        selectFirst(con, menu);
        console::setLabelLine(con, false);
        for (;;) {
            buildMainMenu(con, menu);
            const console::AfterAction after = menuDispatch(con, menu);
            if (after.ends) {
                console::present(con);
                return after.exitStatus;
            }
        }
    } catch (const console::Failure& failure) {
        if (failed != nullptr) {
            *failed = failure;
        }
        return endWithReport(con, failure);
    } catch (const std::bad_alloc&) {
        // The memory taken by the step that failed is free again once it has unwound.
        const console::Failure failure(console::message::kOutOfMemory);
        if (failed != nullptr) {
            *failed = failure;
        }
        return endWithReport(con, failure);
    }
}

}  // namespace

int runProgram(platform::Platform& machine, std::optional<console::Failure>* failed,
               std::vector<std::string>* notes) {
    console::Console con(machine);
    const int status = runMenu(con, failed);
    if (notes != nullptr) {
        *notes = std::move(con.notes);
    }
    return status;
}

}  // namespace menu
