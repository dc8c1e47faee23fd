/*
 * Opens a printer port, or a file standing in for one, and writes bytes to it, reducing each Win32
 * error to one of a few printer states. The open handle lives in port_ between calls, so write
 * answers Unavailable until an open has succeeded. The spelling of the name decides how it is
 * opened: a device must exist already, while any other name is created when absent and appended
 * to.
 */
#include "platform/windows/printer.hpp"

#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "text/ascii.hpp"

namespace platform {
namespace {

PrinterStatus statusFromWin32(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_ACCESS_DENIED:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_UNIT:
        case ERROR_DEV_NOT_EXIST:
            return PrinterStatus::Unavailable;
        case ERROR_NOT_READY:  // off line
        case ERROR_SEM_TIMEOUT:
        case ERROR_BUSY:
            return PrinterStatus::Timeout;
        case ERROR_OUT_OF_PAPER:
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return PrinterStatus::OutOfPaper;
        default:
            return PrinterStatus::Fault;
    }
}

}  // namespace

// A variable that is set but empty counts as unset.
std::filesystem::path printerPath() {
    const wchar_t* named = _wgetenv(L"BOOTMENU_LPT1");
    return named && *named ? std::filesystem::path(named) : std::filesystem::path(L"LPT1");
}

// Judges by spelling alone, without asking the system: "LPT1:" loses its colon and matches, while
// "LPT0", "LPT10" and "C:\LPT1" do not and would be opened as files.
bool windows::isDeviceName(const std::filesystem::path& path) {
    const std::string text = path.string();
    if (text.rfind("\\\\.\\", 0) == 0) {
        return true;
    }
    std::string name = text;
    if (!name.empty() && name.back() == ':') {
        name.pop_back();
    }
    if (equalsIgnoreCase(name, "prn")) {
        return true;
    }
    return name.size() == 4 &&
           (equalsIgnoreCase(name.substr(0, 3), "lpt") ||
            equalsIgnoreCase(name.substr(0, 3), "com")) &&
           name[3] >= '1' && name[3] <= '9';
}

// The open port: the system's handle to it, closed with it.
struct Printer::Port {
    explicit Port(HANDLE opened) : handle(opened) {}
    ~Port() { CloseHandle(handle); }
    // Port owns the handle: a copy would close it a second time.
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    HANDLE handle;
};

Printer::Printer() = default;
Printer::~Printer() = default;

PrinterStatus Printer::open(const std::filesystem::path& path) {
    // A port already open is kept, and path is then ignored.
    if (port_) {
        return PrinterStatus::Ready;
    }
    const bool device = windows::isDeviceName(path);
    if (!device && std::filesystem::is_directory(path)) {
        return PrinterStatus::Unavailable;
    }
    // A file standing in for the printer is appended to; a device must be there already.
    const HANDLE handle = CreateFileW(
        path.c_str(), device ? GENERIC_WRITE : FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
        nullptr, device ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return statusFromWin32(GetLastError());
    }
    port_ = std::make_unique<Port>(handle);
    return PrinterStatus::Ready;
}

PrinterStatus Printer::write(std::string_view bytes) {
    if (!port_) {
        return PrinterStatus::Unavailable;
    }
    // WriteFile may take only part of the bytes, so the rest is offered again. After an error, the
    // bytes taken so far stay written.
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(port_->handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                       nullptr)) {
            return statusFromWin32(GetLastError());
        }
        // Without this, a device that accepts nothing would keep the loop running forever.
        if (written == 0) {
            return PrinterStatus::Timeout;  // the device took nothing
        }
        bytes.remove_prefix(written);
    }
    return PrinterStatus::Ready;
}

}  // namespace platform
