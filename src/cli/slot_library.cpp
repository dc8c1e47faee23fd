// The slot library from the command line: save drive C's pair as a slot, describe a slot,
// show a slot's files and what applying it would change.

#include <optional>
#include <string>
#include <vector>

#include "cli/commands.hpp"
#include "cli/guarded.hpp"
#include "cli/unified_diff.hpp"
#include "console/failure.hpp"
#include "console/text_file.hpp"
#include "maintain/menu_draft.hpp"
#include "slots/slots.hpp"
#include "switching/active_slot.hpp"
#include "switching/keep_unsaved.hpp"
#include "switching/startup_names.hpp"

namespace cli {
namespace {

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

std::string required(console::Console& con, const std::string& name) {
    std::optional<std::string> bytes = switching::readDosFile(con, name);
    if (!bytes) {
        throw console::Failure(console::message::kFileNotFound, name);
    }
    return std::move(*bytes);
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
        std::vector<switching::NamedBytes> files;
        std::vector<std::string> there;
        for (const PairFile& file : pairOf(slot, switching::startupNames(con))) {
            files.push_back({file.slotFile, required(con, file.startup)});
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
        switching::writeFiles(con, files);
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
            // The menu file is rewritten as F3 rewrites it: a draft, then one replacement.
            console::requireReplaceable(con, slots::kMenuFileName);
            maintain::writeMenuDraft(con, slot, text);
            console::closeFiles(con, {maintain::kMenuNumber, maintain::kDraftNumber});
            console::replaceFile(con, maintain::kDraftFile, slots::kMenuFileName);
        } catch (...) {
            console::abandonFiles(con);
            console::removeScratch(con, maintain::kDraftFile);
            throw;
        }
        report.out.push_back("Slot " + std::to_string(slot) +
                             " is now described as: " + printable(text));
    });
}

Report showSlot(console::Console& con, int slot) {
    return guarded(con, [&con, slot](Report& report) {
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
        std::vector<Line> lines;
        for (const PairFile& file : pairToWrite(con, slot)) {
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
