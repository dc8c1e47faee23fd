#include <cstdint>
#include <string>

#include "console/line_entry.hpp"
#include "console/printer.hpp"
#include "console/screen.hpp"
#include "console/text_file.hpp"
#include "maintain/startup_file.hpp"

namespace maintain {
namespace {

// The old file to the printer, one field per printer line, before anything is rewritten.
void printHardCopy(console::Console& con, std::string_view fileName) {
    console::openRead(con, fileName, kSlotFileNumber);
    while (!console::atEnd(con, kSlotFileNumber)) {
        console::printerLine(con, console::readField(con, kSlotFileNumber));
    }
    console::closeFiles(con, {kSlotFileNumber});
}

}  // namespace

void rewriteStartupFile(console::Console& con, std::string_view fileName, StartupFileForm form) {
    using console::End;
    const FormTexts& texts = formTexts(form);
    const std::string answer = console::lineEntry(con, texts.hardCopyQuestion);
    if (answer == texts.printAnswers[0] || answer == texts.printAnswers[1]) {
        printHardCopy(con, fileName);
    }
    console::print(con, texts.startMessage, End::Line);
    // The lines go to a new copy that replaces the file when it is closed after the empty
    // line; a break or a failure on the way leaves the old file as it was.
    console::openWrite(con, fileName, kSlotFileNumber);
    std::int16_t number = 1;
    for (;;) {
        console::print(con, "Line ");
        console::printNumber(con, number);
        console::print(con, ":  ");
        const std::string line = console::lineEntry(con, "");
        ++number;
        console::writeLine(con, kSlotFileNumber, line);
        if (line.empty()) {
            break;
        }
    }
    console::closeFiles(con, {kSlotFileNumber});
}

}  // namespace maintain
