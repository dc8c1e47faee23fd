// ren OLD NEW (also rename): renames one file in its directory, no wildcards.

#include <string>

#include "dos/verbs.hpp"
#include "platform/files.hpp"

namespace platform {

namespace {

using namespace shell;

constexpr std::string_view kDuplicateOrNotFound = "Duplicate file name or file not found";
constexpr std::string_view kInvalidParameter = "Invalid parameter";

// On FAT a name that differs only in case is the same name: there is nothing to rename.
CommandResult renameInImage(const DosPath& from, const DosPath& to) {
    if (fileStatus(from).kind == FileKind::Missing) {
        return failed(kDuplicateOrNotFound);
    }
    if (equalsIgnoreCase(from.image->name, to.image->name)) {
        return CommandResult{};
    }
    if (fileStatus(to).kind != FileKind::Missing) {
        return failed(kDuplicateOrNotFound);
    }
    const FileError error = replaceFile(from, to);
    return error == FileError::None ? CommandResult{} : failed(messageFor(error));
}

}  // namespace

CommandResult runRen(std::string_view args, const InterpreterContext& context) {
    const auto names = splitWords(args);
    if (auto bad = checkNames(names, 2)) {
        return *bad;
    }
    const std::string_view oldName = names[0];
    const std::string_view newName = names[1];
    // The new name stays in the old one's directory: it has no drive or directory of its own.
    if (newName.find_first_of(":\\/") != std::string_view::npos) {
        return failed(kInvalidParameter);
    }
    if (namesOtherDrive(oldName)) {
        return failed(kInvalidDrive);
    }
    const DosPath from = resolveDosName(oldName, context.driveC);
    if (from.image) {
        const DosPath to = resolveDosName(
            std::string(directoryPart(oldName)) + std::string(newName), context.driveC);
        return to.image ? renameInImage(from, to) : failed(kDuplicateOrNotFound);
    }
    if (from.error != FileError::None ||
        fileStatus(from.path, Links::Own).kind == FileKind::Missing) {
        return failed(kDuplicateOrNotFound);
    }

    const std::filesystem::path to = from.path.parent_path() / std::string(newName);
    const DosPath existing =
        resolveDosName(std::string(directoryPart(oldName)) + std::string(newName), context.driveC);
    if (existing.error == FileError::None &&
        fileStatus(existing.path, Links::Own).kind != FileKind::Missing) {
        // Only the file itself may already answer to the new name: a change of case.
        if (!sameFile(existing.path, from.path, Links::Own) ||
            !equalsIgnoreCase(newName, from.path.filename().string())) {
            return failed(kDuplicateOrNotFound);
        }
    }
    if (to == from.path) {
        return CommandResult{};
    }
    const FileError error = replaceFile(from.path, to);
    if (error != FileError::None) {
        return failed(messageFor(error));
    }
    return CommandResult{};
}

}  // namespace platform
