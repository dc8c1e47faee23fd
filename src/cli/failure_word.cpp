#include "cli/failure_word.hpp"

#include "platform/files.hpp"
#include "platform/process.hpp"
#include "text/ascii.hpp"

namespace cli {
namespace {

bool namesDriveC(std::string_view subject) {
    return subject.size() >= 2 && platform::lowerAscii(subject[0]) == 'c' && subject[1] == ':';
}

// The system's words for a file refused by its kind or its permissions, which DOS calls a
// "Path/File access error" whatever the cause; empty where the DOS message says as much.
std::string_view systemWords(const console::Failure& failure, const std::filesystem::path& driveC) {
    switch (failure.error) {
        case platform::FileError::AccessError: {
            const platform::DosPath path = platform::resolveDosName(failure.subject, driveC);
            return path.error == platform::FileError::None && platform::isDirectory(path)
                       ? "Is a directory"
                       : "Permission denied";
        }
        case platform::FileError::NotRegular:
            return "Not a regular file";
        default:
            return {};
    }
}

}  // namespace

std::string driveCProblem(const std::filesystem::path& driveC, bool* usage) {
    const platform::DriveCCheck check = platform::checkDriveC(driveC);
    if (usage != nullptr) {
        *usage = check.usage;
    }
    if (check.reason.empty()) {
        return {};
    }
    return "drive C " + platform::argumentText(driveC.string()) + ": " + check.reason;
}

std::string failureWord(const console::Failure& failure, const std::filesystem::path& workDir,
                        const std::filesystem::path& driveC) {
    if (failure.ending != console::Ending::Report) {
        return {};
    }
    if (failure.subject.empty()) {
        return platform::localeText(failure.message);
    }
    const bool onDriveC = namesDriveC(failure.subject);
    if (onDriveC) {
        std::string problem = driveCProblem(driveC);
        if (!problem.empty()) {
            return problem;
        }
    }
    if (!failure.reason.empty()) {
        // The reason says where it was refused.
        return platform::localeText(failure.subject + ": " + failure.reason);
    }
    const std::filesystem::path dir = onDriveC ? (workDir / driveC).lexically_normal() : workDir;
    std::string where = dir.string();
    if (where.size() > 1 && where.back() == '/') {
        where.pop_back();
    }
    const std::string_view words = systemWords(failure, driveC);
    const std::string message = words.empty() ? failure.message : std::string(words);
    // The DOS name and the message are code page 437; the directory is the system's own name.
    return platform::localeText(failure.subject + ": " + message) + " in " + where;
}

std::string failureLine(const console::Failure& failure, const std::filesystem::path& workDir,
                        const std::filesystem::path& driveC) {
    if (failure.ending == console::Ending::Hangup) {
        return platform::localeText(failure.message.empty() ? "asked to end" : failure.message);
    }
    return failureWord(failure, workDir, driveC);
}

}  // namespace cli
