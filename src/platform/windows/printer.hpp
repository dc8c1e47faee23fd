#pragma once
// The first printer port: the device LPT1, or the device or file BOOTMENU_LPT1 names.

#include <filesystem>
#include <string_view>

#include "platform/platform.hpp"

namespace platform::windows {

std::filesystem::path printerPath();

// Whether the name is one of the system's devices (LPT1, PRN, COM2, \\.\...), which is opened
// as it is and never created as a file.
bool isDeviceName(const std::filesystem::path& path);

class Printer {
  public:
    Printer() = default;
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // Opens the port once; later calls answer Ready. A file that does not exist is created
    // and appended to; a device that is missing is Unavailable.
    PrinterStatus open(const std::filesystem::path& path);
    PrinterStatus write(std::string_view bytes);

  private:
    void* handle_ = nullptr;  // a HANDLE; null while closed
};

}  // namespace platform::windows
