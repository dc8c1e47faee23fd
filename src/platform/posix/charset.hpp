#pragma once
// Whether the user's locale takes UTF-8: decided once, for the screen and for the command
// line's output alike.

#include <optional>
#include <string_view>

namespace platform::posix {

// What a locale's name alone says of its character set: false for C and POSIX (ASCII) and
// for a name whose character set (after the dot, before any @modifier) is not UTF-8, true
// where it is; none where the name names none ("de_DE", an alias, a path), which only the C
// library's locale data can answer.
std::optional<bool> utf8ByLocaleName(std::string_view name);

// The character set of LC_ALL, else LC_CTYPE, else LANG: by its name where the name says it
// (without loading the locale, which costs its files), else as the C library names it for an
// installed locale; a locale that is not installed counts by its name ("de_DE.UTF-8"), since
// the terminal it was set for still takes what the name says.
bool localeTakesUtf8();

}  // namespace platform::posix
