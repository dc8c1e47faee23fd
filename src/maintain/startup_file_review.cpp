/*
 * Shows one start-up file on a cleared screen and, on "Y" or "y", hands it to rewriteStartupFile.
 * The form picks only the title here and is passed on for the texts of the rewrite. Any other
 * answer leaves the file as it is.
 */
#include <string>

#include "console/line_entry.hpp"
#include "console/screen.hpp"
#include "console/text_file.hpp"
#include "maintain/startup_file.hpp"

namespace maintain {

void reviewStartupFile(console::Console& con, std::string_view fileName, StartupFileForm form) {
    using console::End;
    console::clearScreen(con);
    console::openRead(con, fileName, kSlotFileNumber);
    console::print(con, formTexts(form).title);
    console::print(con, "\"");
    console::print(con, fileName);
    console::print(con, "\"");
    console::print(con, " for rewrite", End::Line);
    console::print(con, "do you want to change it?", End::Line);
    console::lineEnd(con);
    // Field by field: a line with commas shows as several rows, quotes and indents removed.
    while (!console::atEnd(con, kSlotFileNumber)) {
        console::print(con, console::readField(con, kSlotFileNumber), End::Line);
    }
    // Closed before the question, because the rewrite opens the same file under the same number.
    console::closeFiles(con, {kSlotFileNumber});
    console::lineEnd(con);
    const std::string answer = console::lineEntry(con, "y/[n]");
    if (answer == "Y" || answer == "y") {
        rewriteStartupFile(con, fileName, form);
        console::lineEnd(con);
    }
}

}  // namespace maintain
