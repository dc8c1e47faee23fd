#pragma once
// The terminal's capabilities and key sequences from its terminfo entry (ncurses' libtinfo).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/capabilities.hpp"
#include "terminal/key_decoder.hpp"

namespace platform::posix {

struct TerminalDescription {
    terminal::TerminalCaps caps;
    std::vector<terminal::TerminalKey> keys;
};

// What the environment asks of the output, besides the terminal's entry.
struct OutputWishes {
    bool utf8 = true;
    bool truecolor = false;
    bool noColour = false;  // NO_COLOR set to a non-empty value
};

// The entry for term (the terminal on fd); none when it has no entry, when the entry cannot
// be read, or when the terminal cannot address the cursor, which the menu needs. error, when
// given, then gets the message that says which.
std::optional<TerminalDescription> readTerminfo(const char* term, int fd,
                                                const OutputWishes& wishes,
                                                std::string* error = nullptr);

}  // namespace platform::posix
