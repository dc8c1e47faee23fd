#pragma once
// The command interpreter's message for each file error, as DOS words it: what a command
// prints when a file stops it, and what a switch's failure line says of the file.

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/files.hpp"

namespace platform {

// Indexed by FileError.
inline constexpr std::array<std::string_view, 17> kInterpreterMessages{
    "",                         // None
    "File not found",           // FileNotFound
    "Path not found",           // PathNotFound
    "Access denied",            // AccessError
    "Write protect error",      // PermissionDenied: read-only file system, busy file
    "Too many open files",      // TooManyFiles
    "Insufficient disk space",  // DiskFull
    "Drive not ready",          // DiskNotReady
    "Unknown media type",       // MediaError
    "Sharing violation",        // Locked: a disk image in use by another program
    "General failure",          // DeviceIo
    "Access denied - the file has other hard links",      // HardLinked
    "Access denied - the file belongs to another user",   // OtherOwner
    "Access denied - not a file but a pipe or a device",  // NotRegular
    "General failure",  // Interrupted: the program is asked to end and ends
    "Access denied",    // ForeignLink
    "Access denied",    // SharedDirHardLink
};
static_assert(static_cast<std::size_t>(FileError::SharedDirHardLink) + 1 ==
              kInterpreterMessages.size());

inline std::string_view interpreterMessage(FileError error) {
    return kInterpreterMessages[static_cast<std::size_t>(error)];
}

}  // namespace platform
