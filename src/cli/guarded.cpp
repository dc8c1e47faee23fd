/*
 * Runs an action with a fresh Report and turns the failures it throws into lines of that report,
 * and blanks control codes in text meant for output. A failure and running out of memory take the
 * same path: files are abandoned, the status becomes 1 and one error line is added.
 */
#include "cli/guarded.hpp"

#include <new>

#include "console/failure.hpp"
#include "console/text_file.hpp"

namespace cli {
namespace {

// A reason, when there is one, takes the place of the message after the subject.
std::string failureLine(const console::Failure& failure) {
    if (failure.ending == console::Ending::Hangup && failure.message.empty()) {
        return "asked to end";
    }
    if (failure.subject.empty()) {
        return failure.message;
    }
    return failure.subject + ": " + (failure.reason.empty() ? failure.message : failure.reason);
}

}  // namespace

// The report lives outside the try block, so lines added before a failure are still returned.
// Exceptions of other types pass through to the caller.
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

std::string printable(std::string_view text, bool keepTabs) {
    return printableInPlace(std::string(text), keepTabs);
}

std::string printableInPlace(std::string text, bool keepTabs) {
    for (char& c : text) {
        // Without the unsigned cast, code page 437 letters from 128 up could be negative, pass as
        // below 32 and be blanked.
        const auto code = static_cast<unsigned char>(c);
        const bool control = (code < 32 || code == 127) && !(keepTabs && c == '\t');
        c = control ? ' ' : c;  // a store for every byte: the loop vectorises
    }
    return text;
}

}  // namespace cli
