#pragma once
// The machine on Windows: the console, the working directory and drive C (a folder:
// BOOTMENU_DRIVE_C, else the system's C:\), the program's own command interpreter, the
// printer port and the equipment the system reports.

#include <memory>
#include <string>

#include "platform/platform.hpp"
#include "platform/windows/console.hpp"
#include "platform/windows/printer.hpp"

namespace platform {

class WindowsPlatform final : public Platform {
  public:
    // Null, with a message in error, when the process has no console.
    static std::unique_ptr<WindowsPlatform> open(std::string& error);
    // The machine without its console, for the command-line forms that show no screen.
    static std::unique_ptr<WindowsPlatform> openWithoutTerminal();
    // Restores the console, then lets a control handler that waits for it end the process.
    ~WindowsPlatform() override;
    WindowsPlatform(const WindowsPlatform&) = delete;
    WindowsPlatform& operator=(const WindowsPlatform&) = delete;

    void present(const Frame& frame) override;
    Input readKey(int timeoutMs) override;
    void bell() override;
    void discardInput() override;
    void pause(int ms) override;
    bool interactive() override;

    CommandResult runCommand(std::string_view line) override;
    CommandResult runStagedCommand(std::string_view line, StagedFiles& staged) override;
    std::vector<std::string> environment() override;
    std::filesystem::path driveC() override;

    PrinterStatus printerOpen() override;
    PrinterStatus printerWrite(std::string_view bytes) override { return printer_.write(bytes); }

    EquipmentInfo readEquipment() override;
    void warmRestart(std::span<const std::uint8_t, 16> routine, int slot) override;
    int slotToRestart() const override { return restartSlot_; }

  private:
    explicit WindowsPlatform(std::unique_ptr<windows::Console> console)
        : console_(std::move(console)) {}

    std::unique_ptr<windows::Console> console_;
    windows::Printer printer_;
    int restartSlot_ = 0;
};

}  // namespace platform
