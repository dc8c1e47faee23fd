#pragma once
// The one line on standard error that names a failure once the terminal is back, or after an
// action of the command line.

#include <filesystem>
#include <string>

#include "console/failure.hpp"

namespace cli {

// "bootmenu.da$: File not found in /home/me/dos": the file (or command) that failed, the
// message and the directory it was looked for in (drive C's for a "c:" name). A file refused
// for access is named in the system's words ("Permission denied", "Is a directory"); a file
// of drive C where drive C is no drive C gives the line of driveCProblem instead. Empty for
// an ending that is no failure report (a break, a hangup). In the character set of the
// program's output: the DOS parts converted from code page 437, the directory as the system
// names it.
std::string failureWord(const console::Failure& failure, const std::filesystem::path& workDir,
                        const std::filesystem::path& driveC);

// failureWord for an action of the command line: a hangup is "asked to end" (with what the
// switch held, where it says so).
std::string failureLine(const console::Failure& failure, const std::filesystem::path& workDir,
                        const std::filesystem::path& driveC);

// "drive C ../c.img: not a FAT file system" when driveC is no drive C; empty when it is one.
// usage is set when the name itself is wrong (a usage error).
std::string driveCProblem(const std::filesystem::path& driveC, bool* usage = nullptr);

}  // namespace cli
