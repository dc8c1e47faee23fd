#pragma once
// Whether the user's locale takes UTF-8: decided once, for the screen and for the command
// line's output alike.

namespace platform::posix {

// The character set of LC_ALL, else LC_CTYPE, else LANG, as the C library names it for an
// installed locale; a locale that is not installed counts by its name ("de_DE.UTF-8"), since
// the terminal it was set for still takes what the name says.
bool localeTakesUtf8();

}  // namespace platform::posix
