/*
 * Matches an environment entry against a fixed table that also says where and how its value is
 * shown; the first row whose name fits wins.
 */
#include "info/recognised_variables.hpp"

#include <array>

#include "text/ascii.hpp"

namespace info {
namespace {

// In the order they are tried. Each drops its name and the character after it, whatever
// that character is.
constexpr std::array<RecognisedVariable, 6> kRecognised{{
    {"COMSPEC", 8, "Command.com Specification is......", 4, Shown::SeparatedList},
    {"LIB", 4, "Library Specification is..........", 6, Shown::SeparatedList},
    {"TMP", 4, "Temporary storage is in...........", 8, Shown::SeparatedList},
    {"INCLUDE", 8, "Include Library Specification is..", 10, Shown::SeparatedList},
    {"PROMPT", 7, "Prompt is set to..................", 12, Shown::PlainText},
    {"PATH", 5, "Path Specifications are...........", 14, Shown::PathList},
}};

// Keeps the values aligned at column 44 and the dropped count in step with the name: PATH has 4
// characters, so 5 go.
static_assert([] {
    for (const RecognisedVariable& v : kRecognised) {
        if (v.label.size() != 34 || v.dropped != v.name.size() + 1) {
            return false;
        }
    }
    return true;
}());

}  // namespace

// An entry shorter than a name yields a shorter lead and cannot match. The pointer is into the
// constant table, so it stays valid.
const RecognisedVariable* findRecognised(std::string_view entry, bool ignoreCase) {
    for (const RecognisedVariable& v : kRecognised) {
        const std::string_view lead = entry.substr(0, v.name.size());
        if (ignoreCase ? platform::equalsIgnoreCase(lead, v.name) : lead == v.name) {
            return &v;
        }
    }
    return nullptr;
}

}  // namespace info
