// copy SOURCE [TARGET]: a byte-exact copy of one file. The target is replaced whole or not
// at all, so an interrupted copy leaves the old target in place.

#include <sys/stat.h>

#include <array>
#include <string>

#include "platform/drive_c.hpp"
#include "platform/interpreter_verbs.hpp"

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

// The outcome lets a caller tell trouble with the target (WriteFailed) from a bad source or a copy
// onto itself (Failed); the text ends with the zero count either way.
CommandResult notCopied(std::string_view message, CommandOutcome outcome) {
    return CommandResult{line(message) + line(kNoneCopied), outcome};
}

// Two host files are the same when device and inode agree, so a hard link, a symbolic link or
// another spelling of the path is caught where comparing names would miss it. A target that does
// not exist yet fails its stat() and so counts as different, as does a pair with only one file in
// an image.
bool sameFile(const DosPath& source, const DosPath& target) {
    if (source.image || target.image) {
        // FAT names compare without regard to case.
        return source.image && target.image && source.image->disk == target.image->disk &&
               equalsIgnoreCase(source.image->name, target.image->name);
    }
    const std::filesystem::path& a = source.path;
    const std::filesystem::path& b = target.path;
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool isDirectory(const DosPath& name) {
    if (name.image) {
        return isImageDirectory(*name.image);
    }
    const std::filesystem::path& path = name.path;
    struct stat st {};
    // An empty path stands for the working directory. stat() follows symbolic links, so a link to
    // a directory counts as one, and a name that cannot be examined does not.
    return ::stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool endsWithSeparator(std::string_view name) {
    return !name.empty() && (name.back() == '\\' || name.back() == '/');
}

// Reads the whole source into writer (or nowhere, for the null device).
CommandResult copyBytes(FileReader& reader, SafeWriter* writer) {
    std::array<char, 64 * 1024> chunk{};
    FileError error = FileError::None;
    long n = 0;
    while ((n = reader.read(chunk, error)) > 0) {
        // The null device still has the source read to its end, so a read error is reported there
        // too.
        if (writer == nullptr) {
            continue;
        }
        const FileError written =
            writer->write(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
        if (written != FileError::None) {
            return notCopied(messageFor(written), CommandOutcome::WriteFailed);
        }
    }
    // A read error leaves the loop just as the end of the file does; it must be told apart before
    // commit(), or a copy cut short would replace the target.
    if (n < 0) {
        return notCopied(messageFor(error), CommandOutcome::Failed);
    }
    if (writer != nullptr) {
        const FileError committed = writer->commit();
        if (committed != FileError::None) {
            return notCopied(messageFor(committed), CommandOutcome::WriteFailed);
        }
    }
    return CommandResult{line(kCopied), CommandOutcome::Done};
}

}  // namespace

CommandResult runCopy(std::string_view args, const InterpreterContext& context) {
    std::vector<std::string_view> names;
    for (const auto word : splitWords(args)) {
        // Any word that starts with a forward slash is taken as a switch, wherever it stands, so
        // "copy a /Y b" works but a path such as "/tmp/a" is refused as an invalid switch.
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
        return notCopied(kInvalidDrive, CommandOutcome::Failed);
    }
    const DosPath source = resolveDosName(sourceName, context.driveC);
    // One variable carries the error of resolving and then of opening, so a source missing at
    // either step gets the same message with the name as typed.
    FileError error = source.error;
    FileReader reader;
    if (error == FileError::None) {
        reader = FileReader::open(source, error);
    }
    if (error == FileError::FileNotFound) {
        return notCopied(std::string(kFileNotFound) + std::string(sourceName),
                         CommandOutcome::Failed);
    }
    if (error != FileError::None) {
        return notCopied(messageFor(error), CommandOutcome::Failed);
    }

    // Tested before the name is resolved, since the null device is no file to look up, compare
    // with the source or replace.
    if (namesNulDevice(targetName)) {
        return copyBytes(reader, nullptr);
    }
    if (namesOtherDrive(targetName)) {
        return notCopied(kInvalidDrive, CommandOutcome::WriteFailed);
    }
    DosPath target = resolveDosName(targetName, context.driveC);
    // With the target "\dos", a source a.txt becomes "\dos\a.txt", which is resolved afresh so
    // that an entry already there under another case is the one replaced.
    if (target.error == FileError::None && isDirectory(target)) {
        // A directory as the target: the copy keeps the source's name there.
        const std::string inside = std::string(targetName) + "\\" + source.path.filename().string();
        target = resolveDosName(inside, context.driveC);
    } else if (target.error == FileError::None && endsWithSeparator(targetName)) {
        // A name such as "new\" asks for a directory; none is there, so the copy is refused
        // instead of creating a file called new.
        target.error = FileError::PathNotFound;
    }
    if (target.error != FileError::None) {
        return notCopied(messageFor(target.error), CommandOutcome::WriteFailed);
    }
    // Has to follow the directory step: "copy a.txt" without a target becomes ".\a.txt", which is
    // the source itself when that lies in the working directory.
    if (sameFile(source, target)) {
        return notCopied(kOntoItself, CommandOutcome::Failed);
    }

    // The target is first opened for writing here, after the source is open and every check has
    // passed, so an earlier refusal leaves it untouched.
    SafeWriter writer = SafeWriter::create(target, error);
    if (error != FileError::None) {
        return notCopied(messageFor(error), CommandOutcome::WriteFailed);
    }
    return copyBytes(reader, &writer);
}

}  // namespace platform
