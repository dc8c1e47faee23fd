// Words, names and messages shared by the interpreter's commands.

#include "platform/interpreter_verbs.hpp"

#include <array>
#include <cstddef>

#include "platform/ascii.hpp"

namespace platform::shell {

namespace {

// Indexed by FileError.
constexpr std::array<std::string_view, 17> kMessages{
    "",                         // None
    "File not found",           // FileNotFound
    "Path not found",           // PathNotFound
    "Access denied",            // AccessError
    "Write protect error",      // PermissionDenied: read-only file system, busy file
    "Too many open files",      // TooManyFiles
    "Insufficient disk space",  // DiskFull
    "Drive not ready",          // DiskNotReady
    "Unknown media type",       // MediaError
    "Sharing violation",        // Locked: a disk image in use by another program
    "General failure",          // DeviceIo
    "Access denied - the file has other hard links",      // HardLinked
    "Access denied - the file belongs to another user",   // OtherOwner
    "Access denied - not a file but a pipe or a device",  // NotRegular
    "General failure",  // Interrupted: the program is asked to end and ends
    "Access denied",    // ForeignLink
    "Access denied",    // ManyNames
};
// A value inserted before ManyNames stops the build here until the table gains an entry. The order
// of the messages is not checked, and a value added after ManyNames needs this line changed as
// well.
static_assert(static_cast<std::size_t>(FileError::ManyNames) + 1 == kMessages.size());

}  // namespace

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The result is a view into text, so it lives only as long as the caller's characters. Text of
// nothing but blanks gives an empty view.
std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The words are views into text and none is empty, so callers may look at a word's front() without
// a test.
std::vector<std::string_view> splitWords(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < text.size() && !isBlank(text[i])) {
            ++i;
        }
        // Trailing blanks bring the loop here with start at the end of text, where there is no
        // word to add.
        if (i > start) {
            words.push_back(text.substr(start, i - start));
        }
    }
    return words;
}

// "a:x" is another drive, "C:x" is not, and neither is "1:x", as a drive must be a letter.
bool namesOtherDrive(std::string_view name) {
    return name.size() >= 2 && name[1] == ':' && isAsciiLetter(name[0]) &&
           lowerAscii(name[0]) != 'c';
}

bool namesNulDevice(std::string_view name) {
    if (!name.empty() && name.back() == ':') {
        name.remove_suffix(1);
    }
    return equalsIgnoreCase(name, "nul");
}

// A separator counts before a drive: "c:x.sys" gives "c:" and "x.sys" gives nothing. Runren puts
// the new name after this part to stay in the same directory.
std::string_view directoryPart(std::string_view name) {
    const std::size_t sep = name.find_last_of("\\/");
    if (sep != std::string_view::npos) {
        return name.substr(0, sep + 1);
    }
    if (name.size() >= 2 && name[1] == ':' && isAsciiLetter(name[0])) {
        return name.substr(0, 2);
    }
    return {};
}

// The index is unchecked, so error must be a declared FileError. None gives an empty text.
std::string_view messageFor(FileError error) {
    return kMessages[static_cast<std::size_t>(error)];
}

std::string line(std::string_view text) {
    std::string out(text);
    out += "\r\n";
    return out;
}

// Leaves failedName and error at their defaults; a command that must report the file fills them
// itself.
CommandResult failed(std::string_view message, CommandOutcome outcome) {
    return CommandResult{line(message), outcome};
}

}  // namespace platform::shell

namespace platform {

std::string_view interpreterMessage(FileError error) {
    return shell::messageFor(error);
}

}  // namespace platform
