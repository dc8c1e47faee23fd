#pragma once
// The controlling terminal (/dev/tty) in raw mode: frames out, keys in, size changes and the
// signals that end the program. The terminal is put back as it was on every way out.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"
#include "terminal/key_decoder.hpp"
#include "terminal/renderer.hpp"

struct termios;  // <termios.h> stays inside terminal.cpp

namespace platform::posix {

class Terminal {
  public:
    // Opens the controlling terminal and sets it up; null, with a message in error, when the
    // process has none (or another Terminal is open).
    static std::unique_ptr<Terminal> open(std::string& error);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Shows the frame: only what changed, or the size notice while the window is too small.
    void present(const Frame& frame);
    // The next key, waiting at most timeoutMs (0: only what has arrived, negative: no limit).
    // Hangup from the moment the terminal is gone or the program was asked to end.
    Input readKey(int timeoutMs);
    // Waits ms milliseconds; returns early when a hangup comes.
    void pause(int ms);
    void discardInput();
    void bell();
    // Whether the screen is shown in colour (not with NO_COLOR, nor on a terminal without).
    bool colour() const { return renderer_.colour(); }

  private:
    using Clock = std::chrono::steady_clock;

    Terminal(int fd, const termios& original, terminal::TerminalCaps caps,
             std::vector<terminal::TerminalKey> keys);

    // Acts on what the signal handlers noted: size changes, a continue after a stop, hangups.
    void handleSignals();
    void updateSize(bool repaint);
    // Waits up to waitMs (negative: no limit) for bytes or a signal and decodes what came.
    void waitForInput(int waitMs);
    void readInput();
    void enterRawMode();
    // Writes all of bytes; a failure counts as a hangup. stallLimitMs bounds a wait for a
    // terminal that takes no output (negative: no limit).
    void writeOut(std::string_view bytes, int stallLimitMs = -1);
    void restore();
    // From now on every read is a hangup, and loops elsewhere are asked to stop.
    void hangUp();

    int fd_;
    std::unique_ptr<termios> original_;  // the settings to put back
    terminal::TerminalCaps caps_;
    terminal::VtRenderer renderer_;
    terminal::KeyDecoder decoder_;
    std::optional<Frame> lastFrame_;
    int rows_ = 0;  // 0: the terminal does not say
    int cols_ = 0;
    bool tooSmall_ = false;
    bool hungUp_ = false;
    Clock::time_point escDeadline_{};
    int escWaitMs_ = terminal::kEscTimeoutMs;  // ESCDELAY's, or the default
};

}  // namespace platform::posix
