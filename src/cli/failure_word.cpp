#include "cli/failure_word.hpp"

#include "platform/process.hpp"
#include "text/ascii.hpp"

namespace cli {

std::string failureWord(const console::Failure& failure, const std::filesystem::path& workDir,
                        const std::filesystem::path& driveC) {
    if (failure.ending != console::Ending::Report) {
        return {};
    }
    if (failure.subject.empty()) {
        return platform::localeText(failure.message);
    }
    if (!failure.reason.empty()) {
        return failure.subject + ": " + failure.reason;  // the reason says where it was refused
    }
    const std::string_view subject = failure.subject;
    const bool onDriveC =
        subject.size() >= 2 && platform::lowerAscii(subject[0]) == 'c' && subject[1] == ':';
    const std::filesystem::path dir = onDriveC ? (workDir / driveC).lexically_normal() : workDir;
    std::string where = dir.string();
    if (where.size() > 1 && where.back() == '/') {
        where.pop_back();
    }
    // The DOS name and the message are code page 437; the directory is the system's own name.
    return platform::localeText(failure.subject + ": " + failure.message) + " in " + where;
}

}  // namespace cli
