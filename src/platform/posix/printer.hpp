#pragma once
// The first printer port on POSIX systems (generic/printer.hpp): a parallel-port device whose
// status lines give the printer's state, or a plain file that stands in for one. A path
// outside /dev that does not exist is created as a file and appended to; a device that is
// missing is Unavailable; a printer that is out of paper, off line or faulty says so. A
// symbolic link another user owns is not followed (ForeignLink), on the way or at the name.
// A terminal gets what is printed as visible characters only (visibleOnTerminal). The port
// is /dev/lp0 unless BOOTMENU_LPT1 names another.

#include <string>
#include <string_view>

#include "platform/generic/printer.hpp"

namespace platform::posix {

// Code page 437 text as a terminal printer gets it: every control code and every byte that
// could start a control sequence (escape, the C1 codes of an 8-bit terminal) is written as
// the character the screen shows for it (escape as an arrow), in UTF-8 or as its ASCII
// stand-in; carriage returns, line feeds and form feeds are kept.
std::string visibleOnTerminal(std::string_view bytes, bool utf8);

}  // namespace platform::posix
