#pragma once
// The command line: what the user asked for, read before anything else is opened.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace cli {

enum class Action : unsigned char { Menu, Help, Version, List, Current, Apply };

struct Options {
    Action action = Action::Menu;
    int slot = 0;                          // for Apply: 1..20
    std::optional<std::string> directory;  // -C
    std::optional<std::string> driveC;     // --drive-c
    std::optional<std::string> printer;    // --printer
    std::optional<std::string> restart;    // --restart; empty: no restart program
};

// Either the options or, for a usage error, the reason (without the program's name).
struct Parsed {
    Options options;
    std::string error;
    bool ok() const { return error.empty(); }
};

// args: the arguments after the program's name.
Parsed parseOptions(std::span<const std::string_view> args);

}  // namespace cli
