/*
 * Keeps one stop flag, which stopRequested() hides while a StopDeferral lives and stopPending()
 * shows regardless. Deferrals nest by count, and a stop that came meanwhile shows when the last
 * one ends.
 */
#include "platform/stop_request.hpp"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

namespace platform {
namespace {

volatile std::sig_atomic_t gStop = 0;
int gHolds = 0;  // changed by the program's thread only

}  // namespace

void requestStop() noexcept {
    gStop = 1;
}

bool stopRequested() noexcept {
    return gStop != 0 && gHolds == 0;
}

bool stopPending() noexcept {
    return gStop != 0;
}

void clearStop() noexcept {
    gStop = 0;
}

// Sleeps in steps of at most 50 ms to notice a stop early: 120 is slept as 50, 50 and 20.
bool pauseUnlessStopped(int ms) {
    constexpr int kStep = 50;
    for (int left = ms; left > 0; left -= kStep) {
        if (stopRequested()) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, kStep)));
    }
    return !stopRequested();
}

StopDeferral::StopDeferral() noexcept {
    ++gHolds;
}

StopDeferral::~StopDeferral() {
    --gHolds;
}

}  // namespace platform
