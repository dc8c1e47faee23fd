#pragma once
// A deterministic machine for tests: scripted keys, recorded frames, commands, printer bytes
// and restart, fixed equipment and environment. Files are the real ones in the working
// directory.

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"

namespace platform {

class FakePlatform : public Platform {
  public:
    FakePlatform();

    // Appends a batch of keys named as in keyFromName, separated by blanks ("down down f10").
    // A batch arrives whole at the first blocking read after the batch before it is used up.
    void type(std::string_view names);
    // Appends a batch of ordinary keystrokes, one per character of text.
    void typeText(std::string_view text);
    void typeKeys(std::vector<Input> keys);
    // Runs action when the program has used up the batches before it and waits for more
    // keys: a test changes files there while the program waits for an answer.
    void act(std::function<void()> action);

    void present(const Frame& frame) override;
    Input readKey(int timeoutMs) override;
    void bell() override { ++bells; }
    void discardInput() override { current_.clear(); }
    void pause(int ms) override { pausedMs += ms; }
    bool interactive() override { return isInteractive; }

    CommandResult runCommand(std::string_view line) override;
    CommandResult runStagedCommand(std::string_view line, StagedFiles& staged) override;
    std::vector<std::string> environment() override { return env; }
    bool variableNamesIgnoreCase() const override { return namesIgnoreCase; }
    std::filesystem::path driveC() override { return driveCDir; }

    PrinterStatus printerOpen() override;
    PrinterStatus printerWrite(std::string_view bytes) override;

    EquipmentInfo readEquipment() override { return equipment; }
    void warmRestart(std::span<const std::uint8_t, 16> routine, int slot) override;
    int slotToRestart() const override { return restartSlot; }

    // What the test sees and sets.
    Frame lastFrame;
    int presents = 0;
    int bells = 0;
    int pausedMs = 0;
    bool isInteractive = false;
    std::vector<std::string> commands;
    std::vector<std::string> env{"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS", "PROMPT=$p$g"};
    bool namesIgnoreCase = false;  // variable names as Windows takes them
    std::filesystem::path driveCDir = "drive_c";
    PrinterStatus printerOpenStatus = PrinterStatus::Ready;
    PrinterStatus printerWriteStatus = PrinterStatus::Ready;
    int printerOpens = 0;
    std::string printerBytes;
    EquipmentInfo equipment;
    std::optional<std::array<std::uint8_t, 16>> restartRoutine;
    int restartSlot = 0;
    // Keys still waiting in the script (not yet read by the program).
    std::size_t pendingKeys() const;

  private:
    struct Batch {
        std::deque<Input> keys;
        std::function<void()> action;  // run as the batch is reached
    };
    std::deque<Batch> batches_;
    std::deque<Input> current_;
};

}  // namespace platform
