#include "menu/program.hpp"

#include "console/failure.hpp"
#include "console/screen.hpp"
#include "console/text_file.hpp"
#include "menu/dispatch.hpp"
#include "menu/main_menu.hpp"

namespace menu {

int runProgram(platform::Platform& machine) {
    console::Console con(machine);
    MenuState menu;
    try {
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
        console::abandonFiles(con);
        try {
            console::failureReport(con, failure);
        } catch (const console::Failure&) {
            // The terminal went away during the report: nothing more can be shown.
        }
        return 1;
    }
}

}  // namespace menu
