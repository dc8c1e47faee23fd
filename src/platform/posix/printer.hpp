#pragma once
// The first printer port: a parallel-port device whose status lines give the printer's
// state, or a plain file that stands in for one.

#include <filesystem>
#include <string_view>

#include "platform/platform.hpp"

namespace platform::posix {

// The device or file named by BOOTMENU_LPT1, else /dev/lp0.
std::filesystem::path printerPath();

class Printer {
  public:
    Printer() = default;
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // Opens the port once; later calls answer Ready. A path outside /dev that does not
    // exist is created as a file and appended to; a device that is missing is Unavailable;
    // a printer that is out of paper, off line or faulty says so.
    PrinterStatus open(const std::filesystem::path& path);
    PrinterStatus write(std::string_view bytes);

  private:
    int fd_ = -1;
    bool device_ = false;  // a character device, which may report its status
};

}  // namespace platform::posix
