#pragma once
// What every command-line action shares: a failure it meets becomes its report, and a text
// from a file is made safe for the terminal.

#include <functional>
#include <string>
#include <string_view>

#include "cli/commands.hpp"

namespace cli {

// Runs an action; a failure it meets ends it with status 1 and its line on standard error.
Report guarded(console::Console& con, const std::function<void(Report&)>& action);

// "slot 11 has no files": the one line for a slot whose two files are both missing.
std::string noFilesLine(int slot);

// A line for standard error with its control codes as cat -v shows them (escape as "^[",
// delete as "^?"), so that a name or a text the user gave cannot move the terminal's cursor
// or send it a sequence.
std::string visibleControls(std::string_view line);

// A text from a file for a line of output: control codes (a stray carriage return, escape)
// become blanks, so nothing in a file can move the terminal's cursor or send it a sequence.
// keepTabs: a tab stays, for a file's own lines.
std::string printable(std::string_view text, bool keepTabs = false);
// The same made in place, for a text the caller gives away (a long description is not copied).
std::string printableInPlace(std::string text, bool keepTabs = false);

}  // namespace cli
