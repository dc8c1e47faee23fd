/*
 * Turns failures thrown inside an action into a report, and replaces control codes in text bound
 * for a terminal. The action fills the same Report that the handlers finish, so lines it added
 * before a throw still reach the caller. Other exception types pass through.
 */
#include "cli/guarded.hpp"

#include <new>
#include <string>

#include "console/failure.hpp"
#include "console/text_file.hpp"

namespace cli {

Report guarded(console::Console& con, const std::function<void(Report&)>& action) {
    Report report;
    try {
        action(report);
    } catch (const console::Failure& failure) {
        console::abandonFiles(con);
        report.status = 1;
        report.failure = failure;
    } catch (const std::bad_alloc&) {
        console::abandonFiles(con);
        report.status = 1;
        report.errors.emplace_back(console::message::kOutOfMemory);
    }
    return report;
}

std::string noFilesLine(int slot) {
    return "slot " + std::to_string(slot) + " has no files";
}

std::string visibleControls(std::string_view line) {
    std::string shown;
    shown.reserve(line.size());
    for (const char c : line) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code == 127) {
            shown += '^';
            // Flipping bit 6 serves both ranges: 27 (0x1B) becomes '[' (0x5B), and 127 (0x7F)
            // becomes '?' (0x3F).
            shown += static_cast<char>(code ^ 0x40);
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string printable(std::string_view text, bool keepTabs) {
    return printableInPlace(std::string(text), keepTabs);
}

std::string printableInPlace(std::string text, bool keepTabs) {
    for (char& c : text) {
        // Without the cast, bytes from 128 up would be negative where char is signed, and count as
        // control codes.
        const auto code = static_cast<unsigned char>(c);
        const bool control = (code < 32 || code == 127) && !(keepTabs && c == '\t');
        c = control ? ' ' : c;  // a store for every byte: the loop vectorises
    }
    return text;
}

}  // namespace cli
