#pragma once
// The program's last catch: an exception that nothing else handled (a fault of the program's
// own, not a failure the screens report) ends the run with a line that says what it was,
// instead of ending the process where it stands with the terminal left raw.

#include <functional>
#include <string>

namespace cli {

// Runs body and returns its status. An exception that leaves it unwinds everything body made
// (the terminal is restored as its owner goes), then line gets "internal error: ..." with
// what the exception says, and the status is 1.
int withLastResort(const std::function<int()>& body,
                   const std::function<void(const std::string&)>& line);

}  // namespace cli
