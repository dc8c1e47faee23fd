// The console's control events: which ask the program to end, and the wait that keeps Windows
// from ending the process before the program has cleaned up.

#include "platform/windows/control.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "platform/stop_request.hpp"

namespace {

using namespace platform::windows;

TEST(WindowsControl, CtrlCIsAKeyAtTheMenuAndCtrlBreakAsksTheProgramToEnd) {
    installControlHandler(/*breaksAsKeys=*/true);
    EXPECT_TRUE(onControlEvent(CTRL_C_EVENT));
    EXPECT_TRUE(onControlEvent(CTRL_C_EVENT));
    EXPECT_EQ(takeBreaks(), 2);
    EXPECT_FALSE(hangupSeen());
    EXPECT_FALSE(platform::stopRequested());
    // Ctrl+Break returns at once: the program ends by itself, and a waiting read wakes.
    EXPECT_TRUE(onControlEvent(CTRL_BREAK_EVENT));
    EXPECT_TRUE(hangupSeen());
    EXPECT_TRUE(platform::stopRequested());
    EXPECT_EQ(WaitForSingleObject(wakeEvent(), 0), WAIT_OBJECT_0);
}

// Closing the window: Windows ends the process once the handler returns, so it returns only
// after the platform has restored the console (or when Windows' time is nearly up).
TEST(WindowsControl, AClosedWindowWaitsForTheCleanUp) {
    installControlHandler(/*breaksAsKeys=*/false);
    std::atomic<bool> returned{false};
    std::thread windows([&] {
        onControlEvent(CTRL_CLOSE_EVENT);
        returned = true;
    });
    // The request to end reaches the program while the handler waits.
    ASSERT_EQ(WaitForSingleObject(wakeEvent(), 4000), WAIT_OBJECT_0);
    EXPECT_TRUE(platform::stopRequested());
    Sleep(300);
    EXPECT_FALSE(returned);
    cleanedUp();
    windows.join();
    EXPECT_TRUE(returned);
}

}  // namespace
