/*
 * Keeps the stop flag apart from the hold count, so a hold masks a request without losing it.
 */
#include "platform/stop_request.hpp"

#include <csignal>

namespace platform {
namespace {

// A signal handler may write this type whole.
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

// Leaves gHolds alone: holds outlast the clearing.
void clearStop() noexcept {
    gStop = 0;
}

StopHold::StopHold() noexcept {
    ++gHolds;
}

StopHold::~StopHold() {
    --gHolds;
}

}  // namespace platform
