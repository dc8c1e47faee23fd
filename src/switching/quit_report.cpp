/*
 * Reads the first field of the configuration file in force and shows it on a cleared screen before
 * ending with status 0.
 */
#include "switching/quit_report.hpp"

#include <string>

#include "console/colours.hpp"
#include "console/screen.hpp"
#include "console/text_file.hpp"
#include "switching/startup_names.hpp"

namespace switching {

namespace colour = console::colour;

std::string currentLevel(console::Console& con) {
    // With no name set by hand, an existing c:\fdconfig.sys or c:\dconfig.sys is read ahead of
    // c:\config.sys.
    console::openRead(con, startupNames(con).config, 1);
    std::string level = console::readField(con, 1);
    console::closeFiles(con, {1});
    return level;
}

console::AfterAction quitWithReport(console::Console& con) {
    console::setColours(con, colour::kLightGrey, colour::kBlack);
    console::clearScreen(con);
    const std::string level = currentLevel(con);
    // Cleared again so that nothing shown during the read stays around the report.
    console::clearScreen(con);
    console::locate(con, 10, 20);
    console::print(con, "The current configuration level is for:", console::End::Line);
    console::locate(con, 14, 30);
    console::print(con, level, console::End::Line);
    console::locate(con, 23, 1);
    console::lineEnd(con);
    return console::endProgram(0);
}

}  // namespace switching
