#pragma once
// DOS file names taken apart, the same on every platform: the drive a name is on and the
// parts of its path. Each platform's resolveDosName then finds those parts on its disks.

#include <string_view>
#include <vector>

#include "platform/files.hpp"

namespace platform {

struct DosName {
    FileError error = FileError::None;    // PathNotFound: another drive, or a NUL in the name
    bool onDriveC = false;                // "c:..." or a name from the root ("\dos\himem.sys")
    std::string_view rest;                // the name after its drive letter
    std::vector<std::string_view> parts;  // the directories and the file, in order
};

bool isDosSeparator(char c);
DosName splitDosName(std::string_view name);

}  // namespace platform
