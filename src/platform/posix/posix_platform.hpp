#pragma once
// The machine on Linux and other POSIX systems: the controlling terminal, the working
// directory and drive C, the built-in command interpreter, the printer port and the
// equipment read from the running system.

#include <memory>
#include <string>

#include "platform/platform.hpp"
#include "platform/posix/printer.hpp"
#include "platform/posix/terminal.hpp"

namespace platform {

class PosixPlatform final : public Platform {
  public:
    // Null, with a message in error, when the process has no controlling terminal.
    static std::unique_ptr<PosixPlatform> open(std::string& error);
    // The machine without its terminal, for the command-line forms that show no screen:
    // frames go nowhere and no key ever comes.
    static std::unique_ptr<PosixPlatform> openWithoutTerminal();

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
    explicit PosixPlatform(std::unique_ptr<posix::Terminal> terminal)
        : terminal_(std::move(terminal)) {}

    std::unique_ptr<posix::Terminal> terminal_;
    posix::Printer printer_;
    int restartSlot_ = 0;
};

}  // namespace platform
