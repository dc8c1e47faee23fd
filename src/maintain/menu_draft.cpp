#include "maintain/menu_draft.hpp"

#include "console/text_file.hpp"
#include "slots/slots.hpp"

namespace maintain {
namespace {

constexpr char kCtrlZ = '\x1a';

// True when the field reader would not give the text back as one field when it is written
// plainly: a comma or a line break ends a field, and a double quote after the leading blanks
// and tabs opens an enclosed one.
bool needsEnclosing(std::string_view text) {
    if (text.find_first_of(",\r\n") != std::string_view::npos) {
        return true;
    }
    // The reader drops leading blanks and tabs and trailing blanks of a plain field.
    if (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.back() == ' ')) {
        return true;
    }
    const auto first = text.find_first_not_of(" \t");
    return first != std::string_view::npos && text[first] == '"';
}

}  // namespace

std::string readSlotDescription(console::Console& con, int slot) {
    console::openReadLines(con, slots::kMenuFileName, kMenuNumber);
    std::string field;
    int count = 0;
    // The first field is read even from a file at its end, so that an empty menu file fails.
    do {
        field = console::readField(con, kMenuNumber);
        ++count;
    } while (count < slot && !console::atEnd(con, kMenuNumber));
    console::closeFiles(con, {kMenuNumber});
    return count == slot ? field : std::string();
}

std::string menuLine(std::string_view text) {
    std::string line;
    line.reserve(text.size() + 2);
    for (char c : text) {
        if (c != kCtrlZ) {
            line += c;
        }
    }
    if (!needsEnclosing(line)) {
        return line;
    }
    for (char& c : line) {
        if (c == '"') {
            c = '\'';
        }
    }
    return '"' + line + '"';
}

void writeMenuDraft(console::Console& con, int slot, std::string_view replacement, DraftInto into) {
    console::openReadLines(con, slots::kMenuFileName, kMenuNumber);
    // The draft is the program's own scratch file: a link planted at its name is replaced.
    if (into == DraftInto::MenuFile) {
        console::openWrite(con, slots::kMenuFileName, kDraftNumber);
    } else {
        console::openWrite(con, kDraftFile, kDraftNumber, platform::WriteOptions{.scratch = true});
    }
    int count = 0;
    do {
        std::string field = console::readField(con, kMenuNumber);
        ++count;
        console::writeLine(con, kDraftNumber, menuLine(count == slot ? replacement : field));
    } while (!console::atEnd(con, kMenuNumber));
    // A short menu file grows up to the slot, so that the description lands on its own line.
    while (count < slot) {
        ++count;
        console::writeLine(con, kDraftNumber, count == slot ? menuLine(replacement) : "");
    }
}

}  // namespace maintain
