#pragma once
// Which slot is the configuration in force: the one whose two files are byte for byte the
// start-up files now on drive C. Files are compared by size first and then a piece at a time,
// so a comparison costs nothing for files of another size and little memory for any.

#include <cstdint>
#include <optional>
#include <string>

#include "console/console.hpp"

namespace switching {

// The start-up files on drive C as they are now, by their sizes; a missing file is empty.
struct StartupFiles {
    std::optional<std::uint64_t> autoexec;
    std::optional<std::uint64_t> config;
    // Their DOS names: the files drive C's DOS reads (see startup_names.hpp).
    std::string autoexecName = "c:\\autoexec.bat";
    std::string configName = "c:\\config.sys";
};

// The whole content of a file named by its DOS name; empty when there is no such file. A file
// that is there but cannot be read is a failure.
std::optional<std::string> readDosFile(console::Console& con, const std::string& name);

// The size of a file named by its DOS name, without reading it; empty when there is no such
// file. One that is there but is no regular file is a failure, as reading it would be.
std::optional<std::uint64_t> dosFileSize(console::Console& con, const std::string& name);

// Whether the two files hold the same bytes, both of the given size (as dosFileSize told it):
// read side by side a piece at a time, up to the first difference. A file that cannot be read
// is a failure.
bool sameBytes(console::Console& con, const std::string& a, const std::string& b,
               std::uint64_t size);

// Reads the sizes of the start-up files drive C's DOS reads (c:\autoexec.bat and c:\config.sys
// unless it reads others) through their DOS names.
StartupFiles readStartupFiles(console::Console& con);

// True when both of the slot's files exist and equal the start-up files byte for byte.
bool isActiveSlot(console::Console& con, int slot, const StartupFiles& now);

// The slot whose pair drive C holds now, the first of them; 0 when no slot holds it.
int slotInForce(console::Console& con);

}  // namespace switching
