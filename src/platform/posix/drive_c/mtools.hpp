#pragma once
// Running Debian's mtools on a disk image: each program started directly with an argument
// vector (never through a shell), with a fixed environment and configuration, so neither the
// user's ~/.mtoolsrc nor MTOOLS_* variables change what it does. No name from the user or a
// file reaches a program: the image and the host file it reads are open in this process and
// handed over as /dev/fd/N, names mtools has nothing to expand in.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files.hpp"

namespace platform::posix {

struct ToolResult {
    int status = -1;       // the exit status; -1 when it did not end normally
    int spawnError = 0;    // errno when the program could not be started
    bool stopped = false;  // its output was refused by the caller and the program ended
    std::string errors;    // what it wrote to its standard error, cut short
    bool ok() const { return spawnError == 0 && status == 0 && !stopped; }
};

// The image as this process holds it open, and where its file system starts.
struct ToolImage {
    int fd = -1;
    std::uint64_t offset = 0;
};

// The name a program reads the caller's source descriptor by.
inline constexpr std::string_view kSourceName = "/dev/fd/4";

struct ToolCall {
    ToolCall(const char* name, std::vector<std::string> words, int source = -1,
             std::function<bool(std::string_view)> out = {})
        : program(name), args(std::move(words)), sourceFd(source), output(std::move(out)) {}

    const char* program;  // "mcopy", "mtype", ...
    std::vector<std::string> args;
    int sourceFd = -1;  // a host file for the program to read, named kSourceName in args
    // Standard output, piece by piece as it comes; standard output goes nowhere without it.
    // false stops the program (for a program that only reads) and ends the run not ok.
    std::function<bool(std::string_view)> output;
};

// Runs `program -i /dev/fd/3@@OFFSET args...` with an empty standard input.
ToolResult runMtools(const ToolImage& image, const ToolCall& call);

// The image as a program other than mtools gets it.
inline constexpr std::string_view kImageName = "/dev/fd/3";

// Runs the program at path with the argument vector words (words[0] its name), the image
// handed over as kImageName, in the environment mtools runs get.
ToolResult runTool(const std::string& path, std::vector<std::string> words, const ToolImage& image,
                   const ToolCall& call);

// The path of program in PATH, as a command typed at the shell would find it; "" if none.
std::string findTool(std::string_view program);
// The first of programs missing from PATH, with a line for the user noted; nullptr when all
// are there.
const char* missingTool(std::initializer_list<const char*> programs);

// A name inside the image as mtools writes it: "::/" and the name.
std::string toolName(std::string_view name);

// The kind of error a failed run reports.
FileError toolError(const ToolResult& result);

}  // namespace platform::posix
