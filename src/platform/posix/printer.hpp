#pragma once
// The first printer port: a parallel-port device whose status lines give the printer's
// state, or a plain file that stands in for one.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace platform::posix {

// The device or file named by BOOTMENU_LPT1, else /dev/lp0.
std::filesystem::path printerPath();

// Code page 437 text as a terminal printer gets it: every control code and every byte that
// could start a control sequence (escape, the C1 codes of an 8-bit terminal) is written as
// the character the screen shows for it (escape as an arrow), in UTF-8 or as its ASCII
// stand-in; carriage returns, line feeds and form feeds are kept.
std::string visibleOnTerminal(std::string_view bytes, bool utf8);

class Printer {
  public:
    Printer() = default;
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // Opens the port once; later calls answer Ready. A path outside /dev that does not
    // exist is created as a file and appended to; a device that is missing is Unavailable;
    // a printer that is out of paper, off line or faulty says so. A symbolic link another
    // user owns is not followed (ForeignLink), on the way or at the name. A terminal gets
    // what is printed as visible characters only (visibleOnTerminal).
    PrinterStatus open(const std::filesystem::path& path);
    PrinterStatus write(std::string_view bytes);

  private:
    int fd_ = -1;
    bool device_ = false;    // a character device, which may report its status
    bool terminal_ = false;  // a terminal, which is sent no control function
    bool utf8_ = true;       // the terminal takes UTF-8
};

}  // namespace platform::posix
