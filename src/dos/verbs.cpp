// Words, names and messages shared by the interpreter's commands.

#include "dos/verbs.hpp"

#include "platform/command_messages.hpp"
#include "text/ascii.hpp"

namespace platform::shell {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The words are views into text, which must outlive them. An empty word is never stored, so
// checkNames and runCopy can call front() on each one unchecked.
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
        if (i > start) {
            words.push_back(text.substr(start, i - start));
        }
    }
    return words;
}

bool namesOtherDrive(std::string_view name) {
    return name.size() >= 2 && name[1] == ':' && isAsciiLetter(name[0]) &&
           lowerAscii(name[0]) != 'c';
}

// Just one colon is taken off, so "nul:" matches but "nul::" and "c:nul" do not.
bool namesNulDevice(std::string_view name) {
    if (!name.empty() && name.back() == ':') {
        name.remove_suffix(1);
    }
    return equalsIgnoreCase(name, "nul");
}

// The separator or colon is kept so that runRen can append the new name directly: "c:\dos\a.txt"
// gives "c:\dos\", "c:a.txt" gives "c:", and a bare "a.txt" gives nothing.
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

std::string_view messageFor(FileError error) {
    return interpreterMessage(error);
}

std::string line(std::string_view text) {
    std::string out(text);
    out += "\r\n";
    return out;
}

CommandResult failed(std::string_view message, CommandOutcome outcome) {
    return CommandResult{line(message), outcome};
}

// Switches are refused before the words are counted, so a lone "/x" is reported as a switch and
// not as a missing parameter. An empty result means exactly count names are there, and the caller
// may index them.
std::optional<CommandResult> checkNames(const std::vector<std::string_view>& names,
                                        std::size_t count) {
    for (const auto name : names) {
        if (name.front() == '/') {
            return failed(std::string(kInvalidSwitch) + std::string(name));
        }
    }
    if (names.size() < count) {
        return failed(kParameterMissing);
    }
    // names[count] is the first word too many: with count 1, "a b c" reports "b".
    if (names.size() > count) {
        return failed(std::string(kTooManyParameters) + std::string(names[count]));
    }
    return std::nullopt;
}

}  // namespace platform::shell
