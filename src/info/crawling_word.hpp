#pragma once
// The little animation over the equipment summary.

namespace console {
struct Console;
}  // namespace console

namespace info {

constexpr int kCrawlSteps = 100;
constexpr int kCrawlStepMs = 20;  // long enough for the word to be seen at each place

// "bug" walks down and to the right in diagonals over rows 4..20 from (4,4), erasing itself
// with three blanks behind it at every step.
void crawlingWord(console::Console& con);

}  // namespace info
