#pragma once
// What the machines with a terminal of their own share (posix/, windows/): the terminal's
// calls go to it, and the machine opened without one shows nothing and gets no key; command
// lines are carried out by the program's own interpreter on the platform's drive C and
// environment, as on every platform: no other program is started; the first printer port;
// the slot a warm restart was asked for. Terminal is the platform's terminal (posix::Terminal,
// windows::Console).

#include <memory>
#include <string_view>
#include <utility>

#include "dos/interpreter.hpp"
#include "platform/generic/pause_percent.hpp"
#include "platform/generic/printer.hpp"
#include "platform/platform.hpp"

namespace platform {

template <class Terminal>
class ConsolePlatform : public Platform {
  public:
    void present(const Frame& frame) override {
        if (terminal_) {
            terminal_->present(frame);
        }
    }

    Input readKey(int timeoutMs) override {
        if (terminal_) {
            return terminal_->readKey(timeoutMs);
        }
        // Without a terminal no key ever comes: a wait without limit would never end.
        return Input{timeoutMs < 0 ? InputKind::Hangup : InputKind::None, {}};
    }

    void bell() override {
        if (terminal_) {
            terminal_->bell();
        }
    }

    void discardInput() override {
        if (terminal_) {
            terminal_->discardInput();
        }
    }

    void pause(int ms) override {
        static const int percent = testPausePercent();
        if (terminal_) {
            terminal_->pause(ms * percent / 100);
        }
    }

    CommandResult runCommand(std::string_view line) override {
        return interpret(line, InterpreterContext{driveC(), environment()});
    }

    // A switch's copies are staged beside their targets and put in place together.
    CommandResult runStagedCommand(std::string_view line, StagedFiles& staged) override {
        return interpret(line, InterpreterContext{driveC(), environment(), &staged});
    }

    PrinterStatus printerOpen() override { return printer_.open(printerPath()); }
    PrinterStatus printerWrite(std::string_view bytes) override { return printer_.write(bytes); }

    int slotToRestart() const override { return restartSlot_; }

  protected:
    explicit ConsolePlatform(std::unique_ptr<Terminal> terminal) : terminal_(std::move(terminal)) {}

    std::unique_ptr<Terminal> terminal_;  // null for the machine without its terminal
    int restartSlot_ = 0;                 // set by warmRestart

  private:
    Printer printer_;
};

}  // namespace platform
