#pragma once
// The process around the program, as each platform folder provides it: the machine of this
// build, the environment variables the options set, text for the program's own output and
// the restart program that replaces the process.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace platform {

// The machine with its terminal, or null with a message in error when it has none.
std::unique_ptr<Platform> openPlatform(std::string& error);
// The machine without its terminal, for the command-line forms that show no screen: frames
// go nowhere and no key ever comes.
std::unique_ptr<Platform> openPlatformWithoutTerminal();

// Sets an environment variable, for the platform and for programs started later. Its value is
// in the encoding of the program's arguments: their bytes on POSIX, UTF-8 on Windows.
void setVariable(const char* name, const std::string& value);
// An environment variable's value in that encoding; empty when it is not set.
std::string variable(const char* name);

// Code page 437 text in the character set of the program's output (standard output and
// standard error). Control codes are not turned into glyphs here; the caller chose what
// they become.
std::string localeText(std::string_view text);

// An argument (or a variable the options set, see setVariable) in the character set of the
// program's output, for a message that names it.
std::string argumentText(const std::string& argument);

// Writes text in that character set (localeText, argumentText) to stream, standard output or
// standard error. On a Windows console it goes as the console's own characters.
void writeOutput(std::FILE* stream, std::string_view text);
// Whether a write to standard output failed because its reader has gone (a pipe closed
// early), which needs no message. err: errno after the failure.
bool outputReaderGone(int err);
// errno of the first writeOutput that did not take all its text (0: none failed): a buffered
// write that fails inside fwrite leaves nothing in errno for the flush that reports it.
int outputErrno();

// An argument as a path: its bytes on POSIX; on Windows the arguments come as UTF-8.
std::filesystem::path argumentPath(const std::string& argument);

// The lines of the usage text that differ by platform: the --drive-c option, and the
// variables' defaults.
std::string_view usageDriveC();
std::string_view usageDefaults();

// Text given in the character set of the program's arguments (a description typed on the
// command line) in code page 437. error, in the arguments' character set, names the first
// character code page 437 has no glyph for, or says the bytes are not text in that set.
struct LocaleInput {
    std::string cp437;
    std::string error;  // empty: converted
};
LocaleInput cp437FromLocale(std::string_view text);

// Whether driveC (as Platform::driveC() gives it) is a drive C: an empty reason when it is,
// else why not, in words ("no such file or directory", "not a FAT file system", "partition 3:
// the disk has 2"). usage: no disk could make the name right (a partition number outside 1
// to 4), which is a usage error.
struct DriveCCheck {
    std::string reason;
    bool usage = false;
};
DriveCCheck checkDriveC(const std::filesystem::path& driveC);

// Replaces the process with program (a path, or a name looked up on PATH), its only argument
// the slot number. Returns only when the program could not be started, with the reason.
std::string startRestartProgram(const std::string& program, int slot);

// How a restart program run as a child ended.
struct ChildEnd {
    bool started = false;
    int status = 0;      // its exit status; 128 + N when signal N ended it
    std::string reason;  // why it did not start
};
// Runs program as a child, its only argument the slot number, and waits for it to end. A
// request to end this process that another process sends meanwhile (SIGTERM, SIGHUP, SIGINT,
// SIGQUIT by kill) is passed on to the child; the terminal's own signals reach both already.
ChildEnd runRestartProgram(const std::string& program, int slot);

}  // namespace platform
