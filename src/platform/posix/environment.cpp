#include "platform/posix/environment.hpp"

#include "text/ascii.hpp"
#include "text/cp437.hpp"

namespace platform::posix {
namespace {

// A ":" that stands for a drive: right after a single letter at the start of an element.
bool isDriveColon(const std::string& value, std::size_t i, std::size_t elementStart) {
    return i == elementStart + 1 && isAsciiLetter(value[elementStart]);
}

}  // namespace

std::string interpreterEntry(std::string_view entry) {
    std::string converted = cp437::fromUtf8(entry);
    constexpr std::string_view kPath = "PATH=";
    if (converted.compare(0, kPath.size(), kPath) != 0 ||
        converted.find(';', kPath.size()) != std::string::npos) {
        return converted;  // not the search path, or already separated as the interpreter does
    }
    std::size_t elementStart = kPath.size();
    for (std::size_t i = kPath.size(); i < converted.size(); ++i) {
        if (converted[i] == ':' && !isDriveColon(converted, i, elementStart)) {
            converted[i] = ';';
            elementStart = i + 1;
        }
    }
    return converted;
}

}  // namespace platform::posix
