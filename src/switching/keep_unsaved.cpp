#include "switching/keep_unsaved.hpp"

#include <vector>

#include "console/failure.hpp"
#include "console/machine_requests.hpp"
#include "platform/files.hpp"
#include "platform/stop_request.hpp"
#include "slots/slots.hpp"
#include "switching/active_slot.hpp"
#include "switching/startup_names.hpp"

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
    std::vector<platform::DosPath> targets;
    bool inImage = false;
    for (const NamedBytes& file : files) {
        targets.push_back(console::resolveName(con, file.dosName));
        check(targets.back().error, file.dosName);
        inImage = inImage || targets.back().image.has_value();
    }
    const auto open = [&](std::size_t i) {
        platform::FileError error = platform::FileError::None;
        platform::SafeWriter writer = platform::SafeWriter::create(targets[i], error);
        check(error, files[i].dosName);
        check(writer.write(files[i].bytes), files[i].dosName);
        return writer;
    };
    // A disk image is held locked by the one writer that puts a file into it: there, each
    // file is written and put in place before the next.
    if (inImage) {
        const platform::StopDeferral hold;
        for (std::size_t i = 0; i < files.size(); ++i) {
            check(open(i).commit(), files[i].dosName);
        }
        return;
    }
    std::vector<platform::SafeWriter> writers;
    for (std::size_t i = 0; i < files.size(); ++i) {
        writers.push_back(open(i));
    }
    const platform::StopDeferral hold;
    for (std::size_t i = 0; i < writers.size(); ++i) {
        check(writers[i].commit(), files[i].dosName);
    }
}

namespace {

// A start-up file as the keeping sees it: one that is no regular file (a directory where
// c:\autoexec.bat should be) or a name that is not followed (another user's link) holds
// nothing to keep, and the copy refuses it anyway, saying why.
std::optional<std::string> startupFile(console::Console& con, const std::string& name) {
    const platform::DosPath path = console::resolveName(con, name);
    if (path.error != platform::FileError::None ||
        platform::fileStatus(path).kind == platform::FileKind::Directory) {
        return std::nullopt;
    }
    platform::FileError error = platform::FileError::None;
    platform::FileReader::openRegular(path, error);
    if (error == platform::FileError::ForeignLink ||
        error == platform::FileError::SharedDirHardLink) {
        return std::nullopt;
    }
    return readDosFile(con, name);
}

}  // namespace

std::vector<std::string> keepUnsavedPair(console::Console& con, int slot) {
    note().clear();
    if (!readDosFile(con, slots::batchFileName(slot)) &&
        !readDosFile(con, slots::configFileName(slot))) {
        return {};
    }
    // Start-up files that cannot be read are left to the copies: on a damaged disk, the one
    // way this happens inside an image, they refuse to write and say why.
    StartupFiles now;
    try {
        const StartupNames names = startupNamesForSlot(con, slots::configFileName(slot));
        now = {startupFile(con, names.batch), startupFile(con, names.config)};
    } catch (const console::Failure& failure) {
        if (failure.ending == console::Ending::Hangup) {
            throw;  // asked to end: nothing is switched
        }
        return {};
    }
    if (!now.autoexec && !now.config) {
        return {};
    }
    for (int held = 1; held <= slots::kSlotCount; ++held) {
        if (isActiveSlot(con, held, now)) {
            return {};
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
    std::vector<std::string> names;
    names.reserve(kept.size());
    for (const NamedBytes& file : kept) {
        names.push_back(file.dosName);
    }
    note() = keptSentence(names);
    return names;
}

std::string keptSentence(const std::vector<std::string>& kept) {
    if (kept.empty()) {
        return {};
    }
    std::string names = kept.front();
    if (kept.size() > 1) {
        names += " and " + kept.back();
    }
    // One line of an 80-column terminal, however long drive C's name.
    return "Kept the start-up files no slot held as " + names + ".";
}

const std::string& keptPairNote() {
    return note();
}

}  // namespace switching
