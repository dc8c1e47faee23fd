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

namespace cli {
namespace {

constexpr char kCtrlZ = '\x1a';

// A start-up file of drive C beside the slot file that would replace it.
struct PairFile {
    const char* startup;
    std::string slotFile;
};

std::vector<PairFile> pairOf(int slot) {
    return {{"c:\\config.sys", slots::configFileName(slot)},
            {"c:\\autoexec.bat", slots::batchFileName(slot)}};
}

std::string required(console::Console& con, const std::string& name) {
    std::optional<std::string> bytes = switching::readDosFile(con, name);
    if (!bytes) {
        throw console::Failure(console::message::kFileNotFound, name);
    }
    return std::move(*bytes);
}

// The permissions of a start-up file on a directory; none inside a disk image, where files
// have no mode.
std::optional<std::filesystem::perms> permissionsOf(console::Console& con, const char* name) {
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
    check(platform::commitStaged(writers, failed), files[failed].dosName);
}

// A file's lines for the terminal, without their line ends.
void addLines(Report& report, std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        report.out.push_back(printable(line, true));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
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
        for (const PairFile& file : pairOf(slot)) {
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

std::string describeRefusal(const std::string& text) {
    if (text.find(kCtrlZ) != std::string::npos) {
        return "code 26 (Ctrl-Z, shown as a right arrow) would end the menu file";
    }
    if (text.find('"') != std::string::npos && maintain::menuLine(text) != text) {
        return "a description with a comma, a blank at either end or a leading double quote is "
               "stored in double quotes, and cannot hold a double quote itself";
    }
    return {};
}

Report describeSlot(console::Console& con, int slot, const std::string& text) {
    return guarded(con, [&con, slot, &text](Report& report) {
        try {
            // Read and rewritten under the slot directory's lock: every description another
            // run wrote before is kept. The new copy replaces the menu file in one step.
            const platform::DriveCLock lock = console::holdSlots(con, slots::kMenuFileName);
            console::requireReplaceable(con, slots::kMenuFileName);
            maintain::writeMenuDraft(con, slot, text, maintain::DraftInto::MenuFile);
            console::closeFiles(con, {maintain::kMenuNumber, maintain::kDraftNumber});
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
        for (const PairFile& file : pairOf(slot)) {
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
    });
}

Report diffSlot(console::Console& con, int slot) {
    return guarded(con, [&con, slot](Report& report) {
        std::vector<Line> lines;
        for (const PairFile& file : pairOf(slot)) {
            const std::string to = required(con, file.slotFile);
            const std::optional<std::string> from = switching::readDosFile(con, file.startup);
            const std::string fromName =
                std::string(file.startup) + (from ? "" : " (not on drive C)");
            const std::vector<std::string> diff =
                unifiedDiff(from.value_or(""), to, fromName, file.slotFile);
            if (diff.empty()) {
                lines.push_back(std::string(file.startup) + " stays as it is (the same as " +
                                file.slotFile + ")");
            }
            for (const std::string& line : diff) {
                lines.push_back(printable(line, true));
            }
        }
        const switching::StartupFiles now = switching::readStartupFiles(con);
        bool held = false;
        for (int other = 1; other <= slots::kSlotCount && !held; ++other) {
            held = switching::isActiveSlot(con, other, now);
        }
        if (!held && (now.autoexec || now.config)) {
            lines.push_back(std::string("Drive C's start-up files are in no slot: applying keeps "
                                        "them as ") +
                            switching::kKeptBatch + " and " + switching::kKeptConfig + ".");
        }
        report.out = std::move(lines);
    });
}

}  // namespace cli
