#pragma once
// The first printer port: a device of the system, or a file that stands in for one. Each
// system's folder implements it with its own calls (posix/printer.cpp, windows/printer.cpp).

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/platform.hpp"

namespace platform {

// The device or file named by BOOTMENU_LPT1, else the system's first port (/dev/lp0, LPT1).
std::filesystem::path printerPath();

class Printer {
  public:
    Printer();
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // Opens the port once; later calls answer Ready. A file that does not exist is created
    // and appended to; a device that is missing is Unavailable; what else the system tells
    // of the port is in its folder's printer.hpp.
    PrinterStatus open(const std::filesystem::path& path);
    // Unavailable while the port is not open.
    PrinterStatus write(std::string_view bytes);

  private:
    struct Port;                  // the open port, as the system holds it
    std::unique_ptr<Port> port_;  // null while closed
};

}  // namespace platform
