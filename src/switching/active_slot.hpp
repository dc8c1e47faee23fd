#pragma once
// Which slot is the configuration in force: the one whose two files are byte for byte the
// start-up files now on drive C.

#include <optional>
#include <string>

#include "console/console.hpp"

namespace switching {

// The start-up files on drive C as they are now; a missing file is empty.
struct StartupFiles {
    std::optional<std::string> autoexec;
    std::optional<std::string> config;
};

// The whole content of a file named by its DOS name; empty when there is no such file. A file
// that is there but cannot be read is a failure.
std::optional<std::string> readDosFile(console::Console& con, const std::string& name);

// Reads the start-up files drive C's DOS reads (c:\autoexec.bat and c:\config.sys unless it
// reads others) through their DOS names. A file that is there but cannot be read is a failure.
StartupFiles readStartupFiles(console::Console& con);

// True when both of the slot's files exist and equal the start-up files byte for byte.
bool isActiveSlot(console::Console& con, int slot, const StartupFiles& now);

// The slot whose pair drive C holds now, the first of them; 0 when no slot holds it.
int slotInForce(console::Console& con);

}  // namespace switching
