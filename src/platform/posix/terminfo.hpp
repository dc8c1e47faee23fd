#pragma once
// The terminal's capabilities and key sequences from its compiled terminfo entry, found where
// the terminfo database keeps it and read by the terminal room's reader.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/capabilities.hpp"
#include "terminal/key_decoder.hpp"
#include "terminal/terminfo_entry.hpp"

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

// The compiled entry for term, searched as the terminfo library searches: the directory
// $TERMINFO, ~/.terminfo, each of $TERMINFO_DIRS (an empty one is /usr/share/terminfo), then
// /etc/terminfo, /lib/terminfo and /usr/share/terminfo, each with its entries under their
// first letter or its two hex digits. The environment is not read in a set-user-ID program.
// None when no directory has a readable entry; why, when given, then gets the error of the
// first entry found that could not be read, or stays empty where there is none at all.
std::optional<terminal::TerminfoEntry> findTerminfo(std::string_view term,
                                                    std::string* why = nullptr);

// The description of term; none when it has no entry, when the entry cannot be read, or when
// the terminal cannot address the cursor, which the menu needs (a printer, a generic or
// hardcopy entry). error, when given, then gets the message that says which.
std::optional<TerminalDescription> readTerminfo(const char* term, const OutputWishes& wishes,
                                                std::string* error = nullptr);

}  // namespace platform::posix
