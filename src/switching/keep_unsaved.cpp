#include "switching/keep_unsaved.hpp"

#include <array>
#include <cstdio>
#include <optional>
#include <utility>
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

using platform::FileError;

void check(FileError error, const std::string& name) {
    if (error != FileError::None) {
        throw console::Failure(console::messageFor(error), name);
    }
}

// A start-up file beside the slot files that replace it and that it is compared with.
struct PairKind {
    std::string startup;
    const char* firstKept;
    std::string (*slotFile)(int);
};
using PairKinds = std::array<PairKind, 2>;

// The kinds with the start-up files a switch writes (names: the ones drive C's DOS reads).
PairKinds kindsFor(const StartupNames& names) {
    return {PairKind{names.batch, kKeptBatch, slots::batchFileName},
            PairKind{names.config, kKeptConfig, slots::configFileName}};
}

// The same for the files in force now.
PairKinds kindsInForce(console::Console& con) {
    return kindsFor(startupNames(con));
}

// The piece a copy reads and writes at a time, on the heap: the stack may be small.
constexpr std::size_t kPiece = 64 * 1024;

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
        FileError error = FileError::None;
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

// A comparison that cannot be made (a file that cannot be read) finds no match: the file is
// kept rather than lost. A request to end still ends the switch.
template <typename Compare>
bool matches(Compare compare) {
    try {
        return compare();
    } catch (const console::Failure& failure) {
        if (failure.ending == console::Ending::Hangup) {
            throw;
        }
        return false;
    }
}

// Whether any slot's file of this kind holds the bytes of name, of the given size.
bool heldBySlot(console::Console& con, const PairKind& kind, const std::string& name,
                std::uint64_t size) {
    for (int slot = 1; slot <= slots::kSlotCount; ++slot) {
        const std::string slotFile = kind.slotFile(slot);
        if (matches([&] {
                return dosFileSize(con, slotFile) == size && sameBytes(con, slotFile, name, size);
            })) {
            return true;
        }
    }
    return false;
}

// The start-up file as the keeping sees it: a name that is not there, one that is no regular
// file (a directory where c:\autoexec.bat should be) or a name that is not followed (another
// user's link) holds nothing to keep, and the copy refuses the last two anyway, saying why.
// A file that is there but cannot be read cannot be kept: error says why, and it is not to be
// replaced.
struct StartupFile {
    std::optional<std::uint64_t> size;
    FileError error = FileError::None;
};
StartupFile startupFile(console::Console& con, const std::string& name) {
    const platform::DosPath path = console::resolveName(con, name);
    if (path.error != FileError::None || platform::isDirectory(path)) {
        return {};
    }
    // Inside an image the FAT tells a file's size; its bytes are read only where compared.
    FileError error = FileError::None;
    if (!path.image) {
        platform::FileReader::openRegular(path, error);
    }
    switch (error) {
        case FileError::None:
            return {platform::regularFileSize(path), FileError::None};
        case FileError::FileNotFound:
        case FileError::PathNotFound:
        case FileError::NotRegular:
        case FileError::ForeignLink:
        case FileError::SharedDirHardLink:
            return {};
        default:
            return {std::nullopt, error};
    }
}

std::string inUpperCase(std::string text) {
    for (char& c : text) {
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return text;
}

// The n-th name of the file's sequence (0: .bak, then .b01 ...), in the case of the file's
// own extension; inside an image in upper case, as FAT's short names are.
std::string keptName(console::Console& con, const PairKind& kind, int n) {
    const platform::DosPath path = console::resolveName(con, kind.startup);
    std::string base = path.image ? inUpperCase(path.image->name) : path.path.filename().string();
    const std::size_t dot = base.rfind('.');
    bool upperCase = path.image.has_value();
    if (!upperCase && dot != std::string::npos) {
        const std::string ext = base.substr(dot + 1);
        upperCase = !ext.empty() && ext == inUpperCase(ext);
    }
    if (dot != std::string::npos) {
        base.resize(dot);
    }
    if (base.empty() || path.error != FileError::None) {
        const std::string first = kind.firstKept;  // "c:\config.bak"
        base = first.substr(3, first.size() - 7);
    }
    char ext[4];
    std::snprintf(ext, sizeof ext, n == 0 ? "bak" : "b%02d", n);
    const std::string extension = upperCase ? inUpperCase(ext) : std::string(ext);
    return "c:\\" + base + "." + extension;
}

// Where the file of this kind is kept: the first name of its sequence that is free, holds its
// bytes already, or holds a copy that a slot holds too. Another file is never replaced, nor
// anything that is no regular file.
std::optional<KeptFile> keptPlace(console::Console& con, const PairKind& kind, std::uint64_t size) {
    for (int n = 0; n < kKeptNames; ++n) {
        KeptFile file{kind.startup, keptName(con, kind, n), size, true, false};
        const platform::DosPath path = console::resolveName(con, file.keptAs);
        const platform::FileStatus status = platform::fileStatus(path);
        if (status.kind == platform::FileKind::Missing && status.error == FileError::FileNotFound) {
            file.fresh = true;
            return file;
        }
        if (status.kind != platform::FileKind::Regular) {
            continue;
        }
        const std::optional<std::uint64_t> there = platform::regularFileSize(path);
        if (!there) {
            continue;
        }
        if (*there == size &&
            matches([&] { return sameBytes(con, kind.startup, file.keptAs, size); })) {
            file.written = false;
            return file;
        }
        if (heldBySlot(con, kind, file.keptAs, *there)) {
            return file;
        }
    }
    return std::nullopt;
}

}  // namespace

KeepPlan planKeeping(console::Console& con, int slot, const StartupNames& names) {
    KeepPlan plan;
    for (const PairKind& kind : kindsFor(names)) {
        // A file the slot does not replace is not kept.
        if (!dosFileSize(con, kind.slotFile(slot))) {
            continue;
        }
        const StartupFile now = startupFile(con, kind.startup);
        if (now.error != FileError::None) {
            plan.failure = std::string(kind.startup) + ": " +
                           std::string(console::messageFor(now.error)) +
                           " (it cannot be read, so it cannot be kept)";
            plan.error = now.error;
            return plan;
        }
        if (!now.size || heldBySlot(con, kind, kind.startup, *now.size)) {
            continue;
        }
        std::optional<KeptFile> place = keptPlace(con, kind, *now.size);
        if (!place) {
            plan.failure = std::string(kind.startup) + ": no name is free to keep it under (" +
                           keptName(con, kind, 0) + " to " + keptName(con, kind, kKeptNames - 1) +
                           " hold files no slot holds)";
            plan.error = FileError::TooManyFiles;
            return plan;
        }
        plan.files.push_back(std::move(*place));
    }
    return plan;
}

namespace {

// Why a copy was refused, where the message alone does not say it.
struct RefusalReason {
    FileError error;
    const char* text;
};
constexpr RefusalReason kRefusalReasons[] = {
    {FileError::AccessError, "a read-only file or one this user may not write is not replaced"},
    {FileError::PermissionDenied, "drive C cannot be written"},
    {FileError::HardLinked, "a file with other hard links is not replaced"},
    {FileError::OtherOwner, "a file whose owner this user cannot keep is not replaced"},
    {FileError::NotRegular, "no regular file"},
};

std::string refusal(FileError error) {
    std::string line(console::messageFor(error));
    std::string_view why = console::reasonFor(error);
    for (const RefusalReason& reason : kRefusalReasons) {
        why = reason.error == error ? reason.text : why;
    }
    return why.empty() ? line : line + " (" + std::string(why) + ")";
}

// What a refused keeping leaves: "; nothing was kept and drive C was not changed".
std::string outcome(const std::vector<std::string>& kept) {
    if (kept.empty()) {
        return "; nothing was kept and drive C was not changed";
    }
    std::string names = kept.front();
    for (std::size_t i = 1; i < kept.size(); ++i) {
        names += " and " + kept[i];
    }
    return "; " + names + (kept.size() == 1 ? " was" : " were") +
           " kept and drive C was not changed";
}

// "1 is free", "3 are free".
std::string areFree(std::uint64_t n) {
    return std::to_string(n) + (n == 1 ? " is free" : " are free");
}

std::uint64_t inUnits(std::uint64_t bytes, std::uint64_t unit) {
    return unit == 0 ? bytes : (bytes + unit - 1) / unit * unit;
}

// The directory entries a new name takes: on FAT a name that is no upper-case 8.3 name has a
// long-name entry besides its own.
std::uint64_t entriesFor(const std::string& dosName, const platform::DiskRoom& room) {
    const std::string base = dosName.substr(3);
    return room.shortNames && base != inUpperCase(base) ? 2 : 1;
}

// Whether drive C has room for the copies and the switch. Each copy and each file of the
// pair takes its own bytes while it is written (the old file goes only once the new one is in
// place); the entries are those of the new names, and besides them the temporary names of the
// pair's files (or of the copies that replace others, when they are more). Where the room
// cannot be told, the writes themselves say what they meet.
struct RoomProblem {
    std::string line;  // empty: there is room
    FileError error = FileError::None;
};
RoomProblem roomProblem(console::Console& con, int slot, const KeepPlan& plan,
                        const StartupNames& names) {
    const platform::DiskRoom room = platform::roomIn(console::resolveName(con, "c:\\"));
    if (room.error != FileError::None) {
        return {};
    }
    std::uint64_t bytes = 0;
    std::uint64_t entries = 0;
    std::uint64_t replacing = 0;
    std::uint64_t staged = 0;
    for (const KeptFile& file : plan.files) {
        bytes += file.written ? inUnits(file.size, room.unitBytes) : 0;
        entries += file.fresh ? entriesFor(file.keptAs, room) : 0;
        replacing += file.written && !file.fresh ? 1 : 0;
    }
    for (const PairKind& kind : kindsFor(names)) {
        if (const auto size = dosFileSize(con, kind.slotFile(slot))) {
            bytes += inUnits(*size, room.unitBytes);
            ++staged;
        }
    }
    entries += std::max(replacing, staged);
    const char* what =
        plan.files.empty() ? "the switch needs " : "the kept copies and the switch need ";
    if (room.freeEntries && *room.freeEntries < entries) {
        return {"c:\\: " + std::string(console::messageFor(FileError::TooManyFiles)) + " (" + what +
                    std::to_string(entries) + " directory entries, " + areFree(*room.freeEntries) +
                    ")",
                FileError::TooManyFiles};
    }
    if (room.freeBytes < bytes) {
        return {"c:\\: " + std::string(console::messageFor(FileError::DiskFull)) + " (" + what +
                    std::to_string(bytes) + " bytes, " + areFree(room.freeBytes) + ")",
                FileError::DiskFull};
    }
    return {};
}

// Copies the start-up file to its kept name (by the platform, or a piece at a time), into a
// writer not yet put in place; the error that stopped it, if any, and whether it was the
// start-up file's (readFailed) or the copy's.
FileError copyInPieces(console::Console& con, const KeptFile& file, platform::SafeWriter& writer,
                       bool& readFailed) {
    FileError error = FileError::None;
    platform::FileReader reader =
        platform::FileReader::openRegular(console::resolveName(con, file.startup), error);
    readFailed = error != FileError::None;
    if (error == FileError::None) {
        writer = platform::SafeWriter::create(console::resolveName(con, file.keptAs), error);
    }
    bool copied = false;
    if (error == FileError::None) {
        error = writer.copyRestOf(reader, copied);
    }
    std::vector<char> piece(copied ? 0 : kPiece);
    long n = 0;
    while (error == FileError::None && !copied && (n = reader.read(piece, error)) > 0) {
        error = writer.write(std::string_view(piece.data(), static_cast<std::size_t>(n)));
    }
    readFailed = readFailed || n < 0;
    if (error == FileError::Interrupted) {
        throw console::fileFailure(error, file.startup);  // asked to end: nothing is switched
    }
    return error;
}

}  // namespace

KeptCopies keepUnsavedFiles(console::Console& con, int slot, const StartupNames& names) {
    KeptCopies kept;
    const KeepPlan plan = planKeeping(con, slot, names);
    if (!plan.failure.empty()) {
        kept.failure = plan.failure + outcome({});
        kept.error = plan.error;
        return kept;
    }
    if (RoomProblem problem = roomProblem(con, slot, plan, names); !problem.line.empty()) {
        kept.failure = std::move(problem.line) + outcome({});
        kept.error = problem.error;
        return kept;
    }
    const bool inImage = console::resolveName(con, "c:\\").image.has_value();
    const auto refuse = [&kept](const std::string& name, FileError error) {
        kept.failure = name + ": " + refusal(error) + outcome(kept.names);
        kept.error = error;
    };
    // On a directory both copies are written before either is put in place; a disk image is
    // held by one writer at a time, so there each is put in place before the next is written.
    std::vector<std::pair<const KeptFile*, platform::SafeWriter>> writers;
    for (const KeptFile& file : plan.files) {
        if (!file.written) {
            kept.names.push_back(file.keptAs);
            kept.startups.push_back(file.startup);
            continue;
        }
        platform::SafeWriter writer;
        bool readFailed = false;
        FileError error = copyInPieces(con, file, writer, readFailed);
        if (error == FileError::None && inImage) {
            const platform::StopDeferral hold;
            error = writer.commit();
            if (error == FileError::None) {
                kept.names.push_back(file.keptAs);
                kept.startups.push_back(file.startup);
            }
        } else if (error == FileError::None) {
            error = writer.stage();
            writers.emplace_back(&file, std::move(writer));
        }
        if (error != FileError::None) {
            refuse(readFailed ? file.startup : file.keptAs, error);
            break;
        }
    }
    if (kept.failure.empty()) {
        const platform::StopDeferral hold;
        for (auto& [file, writer] : writers) {
            const FileError error = writer.commit();
            if (error != FileError::None) {
                refuse(file->keptAs, error);
                break;
            }
            kept.names.push_back(file->keptAs);
            kept.startups.push_back(file->startup);
        }
    }
    return kept;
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
    return std::string(kept.size() == 1 ? "Kept the start-up file" : "Kept the start-up files") +
           " no slot held as " + names + ".";
}

int keptCopiesOnDriveC(console::Console& con) {
    int count = 0;
    for (const PairKind& kind : kindsInForce(con)) {
        for (int n = 0; n < kKeptNames; ++n) {
            const platform::FileStatus status =
                platform::fileStatus(console::resolveName(con, keptName(con, kind, n)));
            if (status.kind == platform::FileKind::Missing) {
                break;
            }
            count += status.kind == platform::FileKind::Regular ? 1 : 0;
        }
    }
    return count;
}

}  // namespace switching
