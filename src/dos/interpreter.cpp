// The built-in command interpreter: takes the output redirection off the line, finds the
// command by its name and sends its output to the screen, the null device or a file.
// Commands are carried out here; nothing in a line can start another program.

#include "dos/interpreter.hpp"

#include <array>
#include <utility>
#include <vector>

#include "dos/verbs.hpp"

namespace platform {

namespace {

using shell::isBlank;

using RunVerb = CommandResult (*)(std::string_view, const InterpreterContext&);

struct Verb {
    std::string_view name;
    RunVerb run;
};

constexpr Verb kVerbs[] = {
    {"copy", runCopy}, {"del", runDel},    {"erase", runDel},
    {"ren", runRen},   {"rename", runRen}, {"set", runSet},
};

constexpr std::string_view kBadCommand = "Bad command or file name";
constexpr std::string_view kFileCreationError = "File creation error";
constexpr char kCtrlZ = '\x1a';

struct Redirect {
    bool present = false;
    bool append = false;  // ">>"
    std::string target;
};

struct SplitLine {
    std::string command;  // the line without its redirection
    Redirect redirect;
    bool missingTarget = false;
};

// ">" and ">>" may stand anywhere in the line, with or without blanks before the name that
// follows; of several, the last counts. "<" and "|" mean nothing special: there is no other
// program to read from or to pipe into.
SplitLine splitRedirection(std::string_view line) {
    SplitLine out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] != '>') {
            out.command += line[i++];
            continue;
        }
        Redirect redirect;
        redirect.present = true;
        ++i;
        if (i < line.size() && line[i] == '>') {
            redirect.append = true;
            ++i;
        }
        while (i < line.size() && isBlank(line[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i]) && line[i] != '>') {
            ++i;
        }
        redirect.target = std::string(line.substr(start, i - start));
        out.missingTarget = out.missingTarget || redirect.target.empty();
        out.redirect = std::move(redirect);
        out.command += ' ';  // "copy a>nul b" still has two names
    }
    return out;
}

const Verb* findVerb(std::string_view name) {
    for (const auto& verb : kVerbs) {
        if (equalsIgnoreCase(verb.name, name)) {
            return &verb;
        }
    }
    return nullptr;
}

// What a file holds, for appending to it; a missing file holds nothing.
FileError readWhole(const DosPath& path, std::string& bytes) {
    FileError error = FileError::None;
    FileReader reader = FileReader::open(path, error);
    if (error == FileError::FileNotFound) {
        return FileError::None;
    }
    std::vector<char> chunk(64 * 1024);  // on the heap: the stack may be small
    long n = 0;
    while (error == FileError::None && (n = reader.read(chunk, error)) > 0) {
        bytes.append(chunk.data(), static_cast<std::size_t>(n));
    }
    return error;
}

CommandResult runToFile(const Redirect& redirect, RunVerb run, std::string_view args,
                        const InterpreterContext& context) {
    using shell::failed;
    if (shell::namesOtherDrive(redirect.target)) {
        return failed(shell::kInvalidDrive, CommandOutcome::WriteFailed);
    }
    const DosPath path = resolveDosName(redirect.target, context.driveC);
    if (path.error != FileError::None) {
        return failed(kFileCreationError, CommandOutcome::WriteFailed);
    }
    std::string earlier;
    if (redirect.append) {
        if (readWhole(path, earlier) != FileError::None) {
            return failed(kFileCreationError, CommandOutcome::WriteFailed);
        }
        if (!earlier.empty() && earlier.back() == kCtrlZ) {
            earlier.pop_back();  // appended text goes before the end-of-file mark
        }
    }
    // The output is a listing for the program to read back and delete (it may hold the
    // environment): owner-only, a link at its name is replaced rather than written through,
    // and it is not flushed to disk.
    FileError error = FileError::None;
    SafeWriter writer = SafeWriter::create(path, error, WriteOptions{.scratch = true});
    if (error != FileError::None) {
        return failed(kFileCreationError, CommandOutcome::WriteFailed);
    }
    const CommandResult result = run != nullptr ? run(args, context) : CommandResult{};
    error = writer.write(earlier);
    if (error == FileError::None) {
        error = writer.write(result.output);
    }
    if (error == FileError::None) {
        error = writer.commit();
    }
    if (error != FileError::None) {
        CommandResult refused = failed(shell::messageFor(error), CommandOutcome::WriteFailed);
        refused.failedName = redirect.target;
        refused.error = error;
        return refused;
    }
    return CommandResult{{}, result.outcome};
}

}  // namespace

CommandResult interpret(std::string_view line, const InterpreterContext& context) {
    const SplitLine split = splitRedirection(line);
    if (split.missingTarget) {
        return shell::failed(shell::kSyntaxError);
    }
    const std::string_view command = shell::trimBlanks(split.command);
    std::size_t nameEnd = 0;
    while (nameEnd < command.size() && !isBlank(command[nameEnd]) && command[nameEnd] != '/') {
        ++nameEnd;
    }
    const std::string_view name = command.substr(0, nameEnd);
    const std::string_view args = command.substr(nameEnd);

    RunVerb run = nullptr;
    if (!name.empty()) {
        const Verb* verb = findVerb(name);
        if (verb == nullptr) {
            return shell::failed(kBadCommand);
        }
        run = verb->run;
    }

    const Redirect& redirect = split.redirect;
    if (redirect.present && !shell::namesNulDevice(redirect.target)) {
        return runToFile(redirect, run, args, context);
    }
    CommandResult result = run != nullptr ? run(args, context) : CommandResult{};
    if (redirect.present) {
        result.output.clear();
    }
    return result;
}

}  // namespace platform
