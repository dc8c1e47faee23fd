#pragma once
// Unhandled failures: thrown where they happen, reported once by main.

#include <cstdint>
#include <string>
#include <string_view>

#include "console/call_site.hpp"
#include "platform/files.hpp"
#include "platform/platform.hpp"

namespace console {

struct Console;

// The failure messages, as the report shows them.
namespace message {
constexpr std::string_view kFileNotFound = "File not found";
constexpr std::string_view kPathNotFound = "Path not found";
constexpr std::string_view kPathFileAccess = "Path/File access error";
constexpr std::string_view kPermissionDenied = "Permission denied";
constexpr std::string_view kTooManyFiles = "Too many files";
constexpr std::string_view kDiskFull = "Disk full";
constexpr std::string_view kDiskNotReady = "Disk not ready";
constexpr std::string_view kDiskMedia = "Disk-media error";
constexpr std::string_view kInputPastEnd = "Input past end of file";
constexpr std::string_view kDeviceIo = "Device I/O error";
constexpr std::string_view kDeviceUnavailable = "Device unavailable";
constexpr std::string_view kDeviceTimeout = "Device timeout";
constexpr std::string_view kOutOfPaper = "Out of paper";
constexpr std::string_view kDeviceFault = "Device fault";
constexpr std::string_view kOutOfMemory = "Out of memory";
constexpr std::string_view kIllegalFunctionCall = "Illegal function call";
constexpr std::string_view kChangedMeanwhile = "Changed by another run, not saved";
}  // namespace message

constexpr std::string_view kModuleName = "BOOTMENU";

enum class Ending : std::uint8_t {
    Report,  // the failure report with its message
    Break,   // Ctrl+C in a line entry: "*Break*" has been printed
    Hangup,  // the terminal is gone or the program was told to end: nothing more is shown
};

struct Failure {
    explicit Failure(std::string_view text, CallSite where = CallSite::here())
        : message(text), location(where) {}
    // subject: the DOS file name or the command line the failure concerns.
    Failure(std::string_view text, std::string_view about, CallSite where = CallSite::here())
        : message(text), subject(about), location(where) {}
    Failure(Ending how, CallSite where = CallSite::here()) : ending(how), location(where) {}

    std::string message;
    std::string subject;  // empty when the failure concerns no file or command
    // Why, for the line on standard error, where the message alone does not say it.
    std::string reason;
    // The file error it stands for, where it is one: the command line's words for it.
    platform::FileError error = platform::FileError::None;
    Ending ending = Ending::Report;
    CallSite location;
};

std::string_view messageFor(platform::FileError error);
std::string_view messageFor(platform::PrinterStatus status);
// Why a file was refused, where its message does not say it ("a link owned by another user is
// not followed"); empty otherwise.
std::string_view reasonFor(platform::FileError error);
// The failure for a file error met on the file named about: its message and its reason.
Failure fileFailure(platform::FileError error, std::string_view about,
                    CallSite where = CallSite::here());

// "XXXX:XXXX": a segment from the source file and an offset from the line, so that every
// place that can fail has its own address.
std::string failureAddress(const CallSite& where);

// Shows the report of an unhandled failure (or the end of a break) on the console and waits
// for a key when the console is interactive. The caller then ends the program.
void failureReport(Console& con, const Failure& failure);

}  // namespace console
