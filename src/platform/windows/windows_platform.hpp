#pragma once
// The machine on Windows: the console, the working directory and drive C (a folder:
// BOOTMENU_DRIVE_C, else the system's C:\), the program's own command interpreter, the
// printer port and the equipment the system reports.

#include <memory>
#include <string>
#include <utility>

#include "platform/generic/console_platform.hpp"
#include "platform/windows/console.hpp"

namespace platform {

class WindowsPlatform final : public ConsolePlatform<windows::Console> {
  public:
    // Null, with a message in error, when the process has no console.
    static std::unique_ptr<WindowsPlatform> open(std::string& error);
    // The machine without its console, for the command-line forms that show no screen.
    static std::unique_ptr<WindowsPlatform> openWithoutTerminal();
    // Restores the console, then lets a control handler that waits for it end the process.
    ~WindowsPlatform() override;
    WindowsPlatform(const WindowsPlatform&) = delete;
    WindowsPlatform& operator=(const WindowsPlatform&) = delete;

    bool interactive() override;
    std::vector<std::string> environment() override;
    bool variableNamesIgnoreCase() const override { return true; }
    std::filesystem::path driveC() override;
    EquipmentInfo readEquipment() override;
    void warmRestart(std::span<const std::uint8_t, 16> routine, int slot) override;

  private:
    explicit WindowsPlatform(std::unique_ptr<windows::Console> console)
        : ConsolePlatform(std::move(console)) {}
};

}  // namespace platform
