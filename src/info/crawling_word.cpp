#include "info/crawling_word.hpp"

#include "console/console.hpp"
#include "console/machine_requests.hpp"
#include "console/screen.hpp"

namespace info {
namespace {

constexpr int kTopRow = 4;
constexpr int kBottomRow = 20;
constexpr int kLeftCol = 4;
constexpr int kRightCol = 75;

}  // namespace

void crawlingWord(console::Console& con) {
    int row = kTopRow;
    int col = kLeftCol;
    for (int step = 0; step < kCrawlSteps; ++step) {
        console::locate(con, row, col);
        console::print(con, "bug");
        // One frame per step: the word drawn here and erased at its last place.
        console::present(con);
        console::pause(con, kCrawlStepMs);
        console::locate(con, row, col);
        console::print(con, "   ");
        ++row;
        ++col;
        if (col > kRightCol) {
            col = kLeftCol;
        } else if (row > kBottomRow) {
            row = kTopRow;
        }
    }
}

}  // namespace info
