/*
 * Reads the percentage from the environment at each call; the whole value must be a number, so 50
 * is taken while 50x, 0 and 101 give 100.
 */
#include "platform/generic/pause_percent.hpp"

#include <cstdlib>

namespace platform {

int testPausePercent() {
    const char* value = std::getenv("BOOTMENU_TEST_PAUSE_PERCENT");
    if (value == nullptr || *value == '\0') {
        return 100;
    }
    char* end = nullptr;
    const long percent = std::strtol(value, &end, 10);
    return *end == '\0' && percent >= 1 && percent <= 100 ? static_cast<int>(percent) : 100;
}

}  // namespace platform
