#pragma once
// The one line on standard error that follows the failure report once the terminal is back.

#include <filesystem>
#include <string>

#include "console/failure.hpp"

namespace cli {

// "bootmenu.da$: File not found in /home/me/dos": the file (or command) that failed, the
// message and the directory it was looked for in (drive C's for a "c:" name). Empty for an
// ending that is no failure report (a break, a hangup). In the character set of the program's
// output: the DOS parts converted from code page 437, the directory as the system names it.
std::string failureWord(const console::Failure& failure, const std::filesystem::path& workDir,
                        const std::filesystem::path& driveC);

}  // namespace cli
