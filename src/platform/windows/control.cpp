#include "platform/windows/control.hpp"

#include <atomic>

#include "platform/stop_request.hpp"

namespace platform::windows {
namespace {

// Windows gives a console program 5 seconds after the window is closed (and after log-off or
// shut-down) before it ends the process; the handler waits a little less.
constexpr DWORD kCleanupWaitMs = 4500;

std::atomic<int> gBreaks{0};
std::atomic<bool> gBreaksAsKeys{false};
std::atomic<bool> gHangup{false};
HANDLE gWake = nullptr;     // auto-reset: one waiter wakes per event
HANDLE gCleaned = nullptr;  // manual-reset: set once, for good

}  // namespace

BOOL WINAPI onControlEvent(DWORD event) {
    if (event == CTRL_C_EVENT && gBreaksAsKeys) {
        ++gBreaks;  // the break key, read as Ctrl+C
        SetEvent(gWake);
        return TRUE;
    }
    gHangup = true;
    requestStop();
    SetEvent(gWake);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        return TRUE;  // the program ends by itself, through its usual way out
    }
    // The process ends when this returns: not before the program has cleaned up.
    WaitForSingleObject(gCleaned, kCleanupWaitMs);
    return TRUE;
}

void installControlHandler(bool breaksAsKeys) {
    gBreaksAsKeys = breaksAsKeys;
    if (gWake != nullptr) {
        return;
    }
    gWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    gCleaned = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(onControlEvent, TRUE);
}

int takeBreaks() {
    return gBreaks.exchange(0);
}

void dropBreaks() {
    gBreaks = 0;
}

bool hangupSeen() {
    return gHangup;
}

HANDLE wakeEvent() {
    return gWake;
}

void cleanedUp() {
    if (gCleaned != nullptr) {
        SetEvent(gCleaned);
    }
}

}  // namespace platform::windows
