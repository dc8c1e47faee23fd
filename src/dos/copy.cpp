// copy SOURCE [TARGET]: a byte-exact copy of one file. The target is replaced whole or not
// at all, so an interrupted copy leaves the old target in place.

#include <string>
#include <utility>
#include <vector>

#include "dos/verbs.hpp"
#include "platform/files.hpp"

namespace platform {

namespace {

using namespace shell;

constexpr std::string_view kCopied = "        1 file(s) copied";
constexpr std::string_view kNoneCopied = "        0 file(s) copied";
constexpr std::string_view kOntoItself = "File cannot be copied onto itself";
constexpr std::string_view kFileNotFound = "File not found - ";

// Copies are always binary and verified by the flush to disk, and never ask before
// replacing: these switches change nothing.
constexpr std::string_view kAcceptedSwitches[] = {"/b", "/v", "/y", "/-y"};

// name and error: the file that stopped the copy and why, when a file did.
CommandResult notCopied(std::string_view message, CommandOutcome outcome,
                        std::string_view name = {}, FileError error = FileError::None) {
    CommandResult result{line(message) + line(kNoneCopied), outcome};
    result.failedName = std::string(name);
    result.error = error;
    return result;
}

// The same file, on a directory or inside one image.
bool sameFile(const DosPath& source, const DosPath& target) {
    if (source.image || target.image) {
        // FAT names compare without regard to case.
        return source.image && target.image && source.image->disk == target.image->disk &&
               equalsIgnoreCase(source.image->name, target.image->name);
    }
    return platform::sameFile(source.path, target.path, Links::Follow);
}

bool endsWithSeparator(std::string_view name) {
    return !name.empty() && (name.back() == '\\' || name.back() == '/');
}

// Copies the whole source into writer (or reads it into nowhere, for the null device). With staged,
// the written target is staged there instead of put in place.
CommandResult copyBytes(FileReader& reader, SafeWriter* writer, std::string_view sourceName,
                        std::string_view targetName, StagedFiles* staged = nullptr) {
    // Between two files the platform may copy the bytes itself; else they come a piece at a
    // time.
    bool copied = false;
    if (writer != nullptr) {
        const FileError error = writer->copyRestOf(reader, copied);
        if (error == FileError::Interrupted) {
            return notCopied(messageFor(error), CommandOutcome::Failed, sourceName, error);
        }
        if (error != FileError::None) {
            return notCopied(messageFor(error), CommandOutcome::WriteFailed, targetName, error);
        }
    }
    std::vector<char> chunk(copied ? 0 : 64 * 1024);  // on the heap: the stack may be small
    FileError error = FileError::None;
    long n = 0;
    while (!copied && (n = reader.read(chunk, error)) > 0) {
        if (writer == nullptr) {
            continue;
        }
        const FileError written =
            writer->write(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
        if (written != FileError::None) {
            return notCopied(messageFor(written), CommandOutcome::WriteFailed, targetName, written);
        }
    }
    if (n < 0) {
        return notCopied(messageFor(error), CommandOutcome::Failed, sourceName, error);
    }
    if (writer != nullptr && staged != nullptr) {
        const FileError written = writer->stage();
        if (written != FileError::None) {
            return notCopied(messageFor(written), CommandOutcome::WriteFailed, targetName, written);
        }
        staged->writers.push_back(std::move(*writer));
        staged->names.emplace_back(targetName);
    } else if (writer != nullptr) {
        const FileError committed = writer->commit();
        if (committed != FileError::None) {
            return notCopied(messageFor(committed), CommandOutcome::WriteFailed, targetName,
                             committed);
        }
    }
    return CommandResult{line(kCopied), CommandOutcome::Done};
}

}  // namespace

CommandResult runCopy(std::string_view args, const InterpreterContext& context) {
    std::vector<std::string_view> names;
    for (const auto word : splitWords(args)) {
        if (word.front() != '/') {
            names.push_back(word);
            continue;
        }
        bool accepted = false;
        for (const auto known : kAcceptedSwitches) {
            accepted = accepted || equalsIgnoreCase(word, known);
        }
        if (!accepted) {
            return failed(std::string(kInvalidSwitch) + std::string(word));
        }
    }
    if (names.empty()) {
        return failed(kParameterMissing);
    }
    if (names.size() > 2) {
        return failed(std::string(kTooManyParameters) + std::string(names[2]));
    }
    const std::string_view sourceName = names[0];
    // Without a target the file is copied into the working directory.
    const std::string_view targetName = names.size() == 2 ? names[1] : ".";

    if (namesOtherDrive(sourceName)) {
        return notCopied(kInvalidDrive, CommandOutcome::Failed, sourceName,
                         FileError::PathNotFound);
    }
    const DosPath source = resolveDosName(sourceName, context.driveC);
    FileError error = source.error;
    FileReader reader;
    if (error == FileError::None) {
        reader = FileReader::open(source, error);
    }
    if (error == FileError::None && context.staged != nullptr && reader.size() < 0) {
        // A switch copies whole files only: a pipe or a device may never end. Checked on what
        // was opened, so a name swapped after an earlier look changes nothing.
        error = FileError::NotRegular;
    }
    if (error == FileError::FileNotFound) {
        return notCopied(std::string(kFileNotFound) + std::string(sourceName),
                         CommandOutcome::Failed, sourceName, error);
    }
    if (error != FileError::None) {
        return notCopied(messageFor(error), CommandOutcome::Failed, sourceName, error);
    }

    if (namesNulDevice(targetName)) {
        return copyBytes(reader, nullptr, sourceName, targetName);
    }
    if (namesOtherDrive(targetName)) {
        return notCopied(kInvalidDrive, CommandOutcome::WriteFailed, targetName,
                         FileError::PathNotFound);
    }
    DosPath target = resolveDosName(targetName, context.driveC);
    if (target.error == FileError::None && isDirectory(target)) {
        // A directory as the target: the copy keeps the source's name there.
        const std::string inside = std::string(targetName) + "\\" + source.path.filename().string();
        target = resolveDosName(inside, context.driveC);
    } else if (target.error == FileError::None && endsWithSeparator(targetName)) {
        target.error = FileError::PathNotFound;
    }
    if (target.error != FileError::None) {
        return notCopied(messageFor(target.error), CommandOutcome::WriteFailed, targetName,
                         target.error);
    }
    if (sameFile(source, target)) {
        return notCopied(kOntoItself, CommandOutcome::Failed);
    }

    SafeWriter writer = SafeWriter::create(target, error);
    if (error != FileError::None) {
        return notCopied(messageFor(error), CommandOutcome::WriteFailed, targetName, error);
    }
    return copyBytes(reader, &writer, sourceName, targetName, context.staged);
}

}  // namespace platform
