#pragma once
// A setting for the tests only, read the same way by every platform.

namespace platform {

// BOOTMENU_TEST_PAUSE_PERCENT=N (1..100) makes every timed pause (the crawling word's steps, a
// report's moment before it takes keys) last N per cent of its length, so that the end-to-end
// tests need not sit through the whole animation. Unset or invalid: 100.
int testPausePercent();

}  // namespace platform
