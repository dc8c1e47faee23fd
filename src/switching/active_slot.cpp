#include "switching/active_slot.hpp"

#include <vector>

#include "console/failure.hpp"
#include "console/machine_requests.hpp"
#include "platform/files.hpp"
#include "slots/slots.hpp"
#include "switching/startup_names.hpp"

namespace switching {

using platform::FileError;

std::optional<std::string> readDosFile(console::Console& con, const std::string& name) {
    const platform::DosPath path = console::resolveName(con, name);
    FileError error = path.error;
    platform::FileReader reader;
    if (error == FileError::None) {
        reader = platform::FileReader::openRegular(path, error);
    }
    if (error == FileError::FileNotFound || error == FileError::PathNotFound) {
        return std::nullopt;
    }
    std::string bytes;
    std::vector<char> chunk(64 * 1024);  // on the heap: the stack may be small
    long n = 0;
    while (error == FileError::None && (n = reader.read(chunk, error)) > 0) {
        bytes.append(chunk.data(), static_cast<std::size_t>(n));
    }
    if (error != FileError::None) {
        throw console::fileFailure(error, name);
    }
    return bytes;
}

StartupFiles readStartupFiles(console::Console& con) {
    const StartupNames names = startupNames(con);
    return StartupFiles{readDosFile(con, names.batch), readDosFile(con, names.config)};
}

bool isActiveSlot(console::Console& con, int slot, const StartupFiles& now) {
    if (!now.autoexec || !now.config) {
        return false;
    }
    const auto batch = readDosFile(con, slots::batchFileName(slot));
    if (batch != now.autoexec) {
        return false;
    }
    return readDosFile(con, slots::configFileName(slot)) == now.config;
}

int slotInForce(console::Console& con) {
    const StartupFiles now = readStartupFiles(con);
    for (int slot = 1; slot <= slots::kSlotCount; ++slot) {
        if (isActiveSlot(con, slot, now)) {
            return slot;
        }
    }
    return 0;
}

}  // namespace switching
