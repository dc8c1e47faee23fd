// The slot library from the command line: save drive C's pair as a slot, describe a slot,
// show a slot's files and what applying it would change.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/commands.hpp"
#include "cli/guarded.hpp"
#include "cli/unified_diff.hpp"
#include "console/failure.hpp"
#include "console/machine_requests.hpp"
#include "console/text_file.hpp"
#include "maintain/menu_draft.hpp"
#include "platform/files.hpp"
#include "platform/stop_request.hpp"
#include "slots/slots.hpp"
#include "switching/active_slot.hpp"
#include "switching/keep_unsaved.hpp"
#include "switching/startup_names.hpp"

namespace cli {
namespace {

// describeRefusal looks for this byte anywhere in a description, not just at its end.
constexpr char kCtrlZ = '\x1a';

// A start-up file of drive C beside the slot file that would replace it.
struct PairFile {
    std::string startup;
    std::string slotFile;
};

std::vector<PairFile> pairOf(int slot, const switching::StartupNames& names) {
    return {{names.config, slots::configFileName(slot)}, {names.batch, slots::batchFileName(slot)}};
}

// The pair a switch to the slot would write.
std::vector<PairFile> pairToWrite(console::Console& con, int slot) {
    return pairOf(slot, switching::startupNamesForSlot(con, slots::configFileName(slot)));
}

// For a file the command cannot do without: a missing one is thrown as a failure that carries its
// name, which ends the calling body at that point.
std::string required(console::Console& con, const std::string& name) {
    std::optional<std::string> bytes = switching::readDosFile(con, name);
    if (!bytes) {
        throw console::Failure(console::message::kFileNotFound, name);
    }
    // The expression *bytes is not the name of a local variable, so without the move the string
    // would be copied.
    return std::move(*bytes);
}

// --diff's status when applying would change drive C, as diff(1) has it.
constexpr int kChanges = 1;

// How many of the slot's two files are there.
int filesOf(console::Console& con, int slot) {
    int found = 0;
    for (const std::string& file : {slots::batchFileName(slot), slots::configFileName(slot)}) {
        found += switching::dosFileSize(con, file) ? 1 : 0;
    }
    return found;
}

// The permissions of a start-up file on a directory; none inside a disk image, where files
// have no mode.
std::optional<std::filesystem::perms> permissionsOf(console::Console& con,
                                                    const std::string& name) {
    const platform::DosPath path = console::resolveName(con, name);
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path.path, ec);
    if (path.error != platform::FileError::None || path.image || ec) {
        return std::nullopt;
    }
    return status.permissions() & std::filesystem::perms::all;
}

void check(platform::FileError error, const std::string& name) {
    if (error == platform::FileError::Interrupted) {
        throw console::Failure(console::Ending::Hangup);
    }
    if (error != platform::FileError::None) {
        throw console::fileFailure(error, name);
    }
}

// The slot files, each readable by no one the file it copies keeps out: a private
// config.sys makes a private slot file. Both are staged before either is put in place.
void writeSlotFiles(console::Console& con, const std::vector<switching::NamedBytes>& files,
                    const std::vector<std::optional<std::filesystem::perms>>& modes) {
    std::vector<platform::SafeWriter> writers;
    for (std::size_t i = 0; i < files.size(); ++i) {
        platform::FileError error = platform::FileError::None;
        platform::WriteOptions options;
        options.atMost = modes[i];
        writers.push_back(platform::SafeWriter::create(console::resolveName(con, files[i].dosName),
                                                       error, options));
        check(error, files[i].dosName);
        check(writers.back().write(files[i].bytes), files[i].dosName);
        check(writers.back().stage(), files[i].dosName);
    }
    const platform::StopDeferral hold;
    std::size_t failed = 0;
    std::vector<std::size_t> inPlace;
    check(platform::commitStaged(writers, failed, inPlace), files[failed].dosName);
}

// A file's lines for the terminal, without their line ends.
void addLines(Report& report, std::string_view text) {
    // A text of "a", CR LF, "b" gives the lines "a" and "b". A closing line feed adds no empty
    // last line, and an empty text adds nothing.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        report.out.push_back(printable(line, true));
        // Without a last line feed, end is npos and npos + 1 wraps to 0. Removing nothing would
        // repeat the line for ever, so the whole rest is dropped instead.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

// A menu file that is missing, or holds no field (empty, blanks alone), to begin a library
// with: written whole as twenty lines, the slot's description among empty ones. False when
// there is a menu file to rewrite.
bool startMenuFile(console::Console& con, int slot, const std::string& text) {
    const std::optional<std::string> bytes =
        switching::readDosFile(con, std::string(slots::kMenuFileName));
    if (bytes) {
        const std::size_t first = bytes->find_first_not_of(' ');
        if (first != std::string::npos && (*bytes)[first] != kCtrlZ) {
            return false;
        }
    }
    console::openWrite(con, slots::kMenuFileName, maintain::kDraftNumber);
    for (int n = 1; n <= slots::kSlotCount; ++n) {
        console::writeLine(con, maintain::kDraftNumber, n == slot ? maintain::menuLine(text) : "");
    }
    console::closeFiles(con, {maintain::kDraftNumber});
    return true;
}

}  // namespace

Report saveSlot(console::Console& con, int slot, bool force) {
    return guarded(con, [&con, slot, force](Report& report) {
        // Both files read under drive C's lock: the pair saved is one drive C held, never one
        // file from before another run's switch and one from after it.
        const platform::DriveCLock lock = console::holdSlots(con, slots::configFileName(slot));
        std::vector<switching::NamedBytes> files;
        std::vector<std::optional<std::filesystem::perms>> modes;
        std::vector<std::string> there;
        for (const PairFile& file : pairOf(slot, switching::startupNames(con))) {
            files.push_back({file.slotFile, required(con, file.startup)});
            modes.push_back(permissionsOf(con, file.startup));
            if (switching::readDosFile(con, file.slotFile)) {
                there.push_back(file.slotFile);
            }
        }
        if (!there.empty() && !force) {
            report.status = 1;
            report.errors.push_back("slot " + std::to_string(slot) + " has its files already (" +
                                    there.front() + (there.size() > 1 ? ", " + there.back() : "") +
                                    "); --force replaces them");
            return;
        }
        writeSlotFiles(con, files, modes);
        report.out.push_back("Saved drive C's start-up files as slot " + std::to_string(slot) +
                             ": " + files[0].dosName + ", " + files[1].dosName);
    });
}

// An empty result means no objection to the text. describeSlot does not call this itself, so its
// caller has to ask first.
std::string describeRefusal(const std::string& text) {
    if (text.find(kCtrlZ) != std::string::npos) {
        return "code 26 (Ctrl-Z, shown as a right arrow) would end the menu file";
    }
    // A double quote is refused only where menuLine would alter the text; one that menuLine leaves
    // as it is passes.
    if (text.find('"') != std::string::npos && maintain::menuLine(text) != text) {
        return "a description with a comma, a blank at either end or a leading double quote is "
               "stored in double quotes, and cannot hold a double quote itself";
    }
    return {};
}

std::string describeWidthRefusal(int slot, const std::string& text) {
    // Slots 1 to 10 print from column 10 up to the right half's entries at column 45; slots
    // 11 to 20 from column 50 to the row's end. A longer text runs on into another entry.
    const std::size_t shown = slot <= 10 ? 35 : 31;
    if (text.size() <= shown) {
        return {};
    }
    return "slot " + std::to_string(slot) + "'s place in the menu shows " + std::to_string(shown) +
           " characters, and this text has " + std::to_string(text.size()) +
           " (--force stores it all the same)";
}

Report describeSlot(console::Console& con, int slot, const std::string& text) {
    return guarded(con, [&con, slot, &text](Report& report) {
        try {
            // Read and rewritten under the slot directory's lock: every description another
            // run wrote before is kept. The new copy replaces the menu file in one step.
            const platform::DriveCLock lock = console::holdSlots(con, slots::kMenuFileName);
            console::requireReplaceable(con, slots::kMenuFileName);
            if (!startMenuFile(con, slot, text)) {
                maintain::writeMenuDraft(con, slot, text, maintain::DraftInto::MenuFile);
                console::closeFiles(con, {maintain::kMenuNumber, maintain::kDraftNumber});
            }
        } catch (...) {
            console::abandonFiles(con);
            throw;
        }
        report.out.push_back("Slot " + std::to_string(slot) +
                             " is now described as: " + printable(text));
    });
}

Report showSlot(console::Console& con, int slot) {
    return guarded(con, [&con, slot](Report& report) {
        if (filesOf(con, slot) == 0) {
            report.status = 1;
            report.errors.push_back(noFilesLine(slot));
            return;
        }
        for (const PairFile& file : pairToWrite(con, slot)) {
            const std::optional<std::string> bytes = switching::readDosFile(con, file.slotFile);
            if (!bytes) {
                report.status = 1;
                report.errors.push_back(file.slotFile + ": " +
                                        std::string(console::message::kFileNotFound));
                continue;
            }
            if (!report.out.empty()) {
                report.out.emplace_back();
            }
            report.out.push_back("==> " + file.slotFile + " (for " + file.startup + ") <==");
            addLines(report, *bytes);
        }
        // The emulators' settings for the slot, where it has them.
        const std::pair<std::string, const char*> settings[] = {
            {slots::dosboxConfName(slot), "DOSBox"}, {slots::qemuArgsName(slot), "QEMU"}};
        for (const auto& [name, emulator] : settings) {
            if (const std::optional<std::string> bytes = switching::readDosFile(con, name)) {
                report.out.emplace_back();
                report.out.push_back("==> " + name + " (for " + emulator + ") <==");
                addLines(report, *bytes);
            }
        }
    });
}

Report diffSlot(console::Console& con, int slot) {
    return guarded(con, [&con, slot](Report& report) {
        if (filesOf(con, slot) == 0) {
            report.status = 1;
            report.errors.push_back(noFilesLine(slot));
            return;
        }
        std::vector<Line> lines;
        const switching::StartupNames names =
            switching::startupNamesForSlot(con, slots::configFileName(slot));
        for (const PairFile& file : pairOf(slot, names)) {
            const std::string to = required(con, file.slotFile);
            const std::optional<std::string> from = switching::readDosFile(con, file.startup);
            const std::string fromName =
                std::string(file.startup) + (from ? "" : " (not on drive C)");
            const bool differs = unifiedDiff(
                from.value_or(""), to, fromName, file.slotFile,
                [&lines](std::string_view line) { lines.push_back(printable(line, true)); });
            if (!differs) {
                lines.push_back(std::string(file.startup) + " stays as it is (the same as " +
                                file.slotFile + ")");
            } else {
                report.status = kChanges;
            }
        }
        for (const switching::KeptFile& kept : switching::planKeeping(con, slot, names).files) {
            lines.push_back(kept.startup + " is in no slot: applying keeps it as " + kept.keptAs +
                            ".");
        }
        report.out = std::move(lines);
    });
}

}  // namespace cli
