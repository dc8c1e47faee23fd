#pragma once
// The machine on Linux and other POSIX systems: the controlling terminal, the working
// directory and drive C, the built-in command interpreter, the printer port and the
// equipment read from the running system.

#include <memory>
#include <string>
#include <utility>

#include "platform/generic/console_platform.hpp"
#include "platform/posix/terminal.hpp"

namespace platform {

class PosixPlatform final : public ConsolePlatform<posix::Terminal> {
  public:
    // Null, with a message in error, when the process has no controlling terminal.
    static std::unique_ptr<PosixPlatform> open(std::string& error);
    // The machine without its terminal, for the command-line forms that show no screen:
    // frames go nowhere and no key ever comes.
    static std::unique_ptr<PosixPlatform> openWithoutTerminal();

    bool interactive() override;
    std::vector<std::string> environment() override;
    std::filesystem::path driveC() override;
    EquipmentInfo readEquipment() override;
    void warmRestart(std::span<const std::uint8_t, 16> routine, int slot) override;

  private:
    explicit PosixPlatform(std::unique_ptr<posix::Terminal> terminal)
        : ConsolePlatform(std::move(terminal)) {}
};

}  // namespace platform
