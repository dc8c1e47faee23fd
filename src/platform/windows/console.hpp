#pragma once
// The Windows console: frames written as cells of code page 437 glyphs in the sixteen console
// colours, keys read as key records, Ctrl+C through the console's control handler. The
// console's modes and cursor are put back as they were when the program ends.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace platform::windows {

class Console {
  public:
    // Opens the process's console; null, with a message in error, when it has none.
    static std::unique_ptr<Console> open(std::string& error);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Shows the frame: the rows that changed, or a notice while the window is too small.
    void present(const Frame& frame);
    // The next key, waiting at most timeoutMs (0: only what has arrived, negative: no limit).
    // Hangup once the console is gone or the program was asked to end.
    Input readKey(int timeoutMs);
    // Waits ms milliseconds; returns early when a hangup comes.
    void pause(int ms);
    void discardInput();
    void bell();

  private:
    struct State;
    explicit Console(std::unique_ptr<State> state);

    // Takes the records that have arrived into ready_, waiting at most waitMs for the first.
    void waitForInput(int waitMs);
    void takeRecords();
    bool windowLargeEnough();
    void clearWindow(const CONSOLE_SCREEN_BUFFER_INFO& info);
    void presentBelowShell(const Frame& frame);
    void goToBelowRow(int row);
    void writeBelowCells(const Frame& frame, int row, int length);
    void writeText(std::wstring_view text);
    void showCursor(const Frame& frame, SHORT left, SHORT top);
    void restore();

    std::unique_ptr<State> state_;
    std::optional<Frame> shown_;  // what the window shows, when known
    std::deque<Input> ready_;
    char16_t pendingHigh_ = 0;
    bool hungUp_ = false;
    bool notice_ = false;  // the window shows the size notice
    // Printed below the shell's output: the frame, the rows so far, the cursor's row.
    Frame printed_;
    int belowRows_ = 0;
    int belowRow_ = 0;
};

}  // namespace platform::windows
