#include "menu/program.hpp"

#include <new>

#include "console/console.hpp"
#include "console/failure.hpp"
#include "console/screen.hpp"
#include "console/text_file.hpp"
#include "menu/dispatch.hpp"
#include "menu/main_menu.hpp"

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

}  // namespace

int runProgram(platform::Platform& machine, std::optional<console::Failure>* failed,
               std::string* lastWord) {
    console::Console con(machine);
    MenuState menu;
    const auto handOver = [&con, lastWord] {
        if (lastWord != nullptr) {
            *lastWord = con.lastWord;
        }
    };
    try {
        console::setLabelLine(con, false);
        for (;;) {
            buildMainMenu(con, menu);
            const console::AfterAction after = menuDispatch(con, menu);
            if (after.ends) {
                console::present(con);
                handOver();
                return after.exitStatus;
            }
        }
    } catch (const console::Failure& failure) {
        if (failed != nullptr) {
            *failed = failure;
        }
        handOver();
        return endWithReport(con, failure);
    } catch (const std::bad_alloc&) {
        // The memory taken by the step that failed is free again once it has unwound.
        const console::Failure failure(console::message::kOutOfMemory);
        if (failed != nullptr) {
            *failed = failure;
        }
        handOver();
        return endWithReport(con, failure);
    }
}

}  // namespace menu
