// set: lists the environment, one NAME=value line per variable in its order.

#include "dos/verbs.hpp"

namespace platform {

namespace {

// One listing line. For a reader of text files a carriage return in the value would end the
// line early, a line feed before the line's end would join the next line to it, and a Ctrl-Z
// would end the whole listing: each is written as a blank.
std::string listingLine(std::string_view entry) {
    std::string text(entry);
    for (char& c : text) {
        if (c == '\r' || c == '\n' || c == '\x1a') {
            c = ' ';
        }
    }
    return shell::line(text);
}

}  // namespace

// "set NAME=value" is accepted and, as in a command interpreter started for one command,
// changes only that interpreter's own copy of the environment, which ends with the command:
// the program's environment stays as it was. "set NAME" without "=" is a syntax error.
CommandResult runSet(std::string_view args, const InterpreterContext& context) {
    const std::string_view rest = shell::trimBlanks(args);
    if (rest.empty()) {
        CommandResult result;
        for (const auto& entry : context.environment) {
            result.output += listingLine(entry);
        }
        return result;
    }
    const std::size_t equals = rest.find('=');
    if (equals == std::string_view::npos || shell::trimBlanks(rest.substr(0, equals)).empty()) {
        return shell::failed(shell::kSyntaxError);
    }
    return CommandResult{};
}

}  // namespace platform
