#include "switching/keep_unsaved.hpp"

#include <vector>

#include "console/failure.hpp"
#include "console/machine.hpp"
#include "platform/files.hpp"
#include "platform/stop_request.hpp"
#include "slots/slots.hpp"
#include "switching/active_slot.hpp"

namespace switching {
namespace {

std::string& note() {
    static std::string text;
    return text;
}

void check(platform::FileError error, const std::string& name) {
    if (error != platform::FileError::None) {
        throw console::Failure(console::messageFor(error), name);
    }
}

}  // namespace

void writeFiles(console::Console& con, std::span<const NamedBytes> files) {
    std::vector<platform::SafeWriter> writers;
    for (const NamedBytes& file : files) {
        const platform::DosPath target = console::resolveName(con, file.dosName);
        platform::FileError error = target.error;
        if (error == platform::FileError::None) {
            writers.push_back(platform::SafeWriter::create(target, error));
        }
        check(error, file.dosName);
        check(writers.back().write(file.bytes), file.dosName);
    }
    const platform::StopHold hold;
    for (std::size_t i = 0; i < writers.size(); ++i) {
        check(writers[i].commit(), files[i].dosName);
    }
}

void keepUnsavedPair(console::Console& con, int slot) {
    note().clear();
    if (!readDosFile(con, slots::batchFileName(slot)) &&
        !readDosFile(con, slots::configFileName(slot))) {
        return;
    }
    const StartupFiles now = readStartupFiles(con);
    if (!now.autoexec && !now.config) {
        return;
    }
    for (int held = 1; held <= slots::kSlotCount; ++held) {
        if (isActiveSlot(con, held, now)) {
            return;
        }
    }
    std::vector<NamedBytes> kept;
    if (now.autoexec) {
        kept.push_back({kKeptBatch, *now.autoexec});
    }
    if (now.config) {
        kept.push_back({kKeptConfig, *now.config});
    }
    writeFiles(con, kept);
    std::string names = kept.front().dosName;
    if (kept.size() > 1) {
        names += " and " + kept.back().dosName;
    }
    note() = "The start-up files on drive C were in no slot: they were kept as " + names + ".";
}

const std::string& keptPairNote() {
    return note();
}

}  // namespace switching
