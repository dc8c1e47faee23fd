#pragma once
// Running Debian's mtools on a disk image: each program started directly with an argument
// vector (never through a shell), with a fixed environment and configuration, so neither the
// user's ~/.mtoolsrc nor MTOOLS_* variables change what it does.

#include <string>
#include <string_view>
#include <vector>

#include "platform/disk_image.hpp"
#include "platform/files.hpp"

namespace platform::posix {

struct ToolResult {
    int status = -1;     // the exit status; -1 when it did not end normally
    int spawnError = 0;  // errno when the program could not be started
    std::string errors;  // what it wrote to its standard error, cut short
    bool ok() const { return spawnError == 0 && status == 0; }
};

// Runs program ("mcopy", "mtype", ...) as `program -i IMAGE@@OFFSET args...`. Its standard
// output goes to outFd, or nowhere when outFd is negative; its standard input is empty.
ToolResult runMtools(const char* program, const DiskImage& disk,
                     const std::vector<std::string>& args, int outFd = -1);

// A name inside the image as mtools writes it: "::/" and the name.
std::string toolName(std::string_view name);

// The kind of error a failed run reports.
FileError toolError(const ToolResult& result);

}  // namespace platform::posix
