#pragma once
// A request to end the program (a signal, or the terminal gone), seen by every loop that
// reads, copies, prints or retries, so that none of them outlasts it by more than one step.
// A hold defers the request over steps that must finish together (F10's pair of copies).

namespace platform {

// Notes the request; safe to call from a signal handler.
void requestStop() noexcept;
// True when a request was made and no hold is in force.
bool stopRequested() noexcept;
// True when a request was made, held or not.
bool stopPending() noexcept;
// Forgets the request (a new terminal, a new test).
void clearStop() noexcept;

// Waits ms milliseconds, looking every 50 ms whether the program was asked to end; false
// when it was.
bool pauseUnlessStopped(int ms);

// While one lives, stopRequested() is false; the request is still noted and seen afterwards.
class StopDeferral {
  public:
    StopDeferral() noexcept;
    ~StopDeferral();
    StopDeferral(const StopDeferral&) = delete;
    StopDeferral& operator=(const StopDeferral&) = delete;
};

}  // namespace platform
