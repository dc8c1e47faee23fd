#include "platform/posix/environment.hpp"

#include <algorithm>

#include "platform/cp437.hpp"

namespace platform::posix {

std::string interpreterEntry(std::string_view entry) {
    std::string converted = cp437::fromUtf8(entry);
    constexpr std::string_view kPath = "PATH=";
    if (converted.compare(0, kPath.size(), kPath) == 0) {
        std::replace(converted.begin() + static_cast<std::ptrdiff_t>(kPath.size()), converted.end(), ':', ';');
    }
    return converted;
}

}  // namespace platform::posix
