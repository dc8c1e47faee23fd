// The equipment summary (F4) on the fake machine: what it shows of the equipment it is given,
// in its colours, and the word that crawls over it.

#include "info/equipment.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "console/keyboard.hpp"
#include "console/screen.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/screen_dump.hpp"

namespace {

using platform::EquipmentInfo;
using testing_support::colourRow;
using testing_support::textRow;

// An all-blank row comes back empty: find_last_not_of gives npos, and npos + 1 wraps to 0, the
// length passed to substr.
std::string trimmed(std::string s) {
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

EquipmentInfo equipment(std::int16_t kb, std::int16_t floppies, std::int16_t disks,
                        std::int16_t printers, std::int16_t serial, std::int16_t game, bool mono) {
    return EquipmentInfo{kb, floppies, disks, printers, serial, game, mono};
}

// The fake machine, keeping every frame, the screen shown while the key pause waits, and
// keys that arrive while the animation runs.
class SummaryMachine : public platform::FakePlatform {
  public:
    void present(const platform::Frame& frame) override {
        FakePlatform::present(frame);
        frames.push_back(frame);
    }
    // The timeout tells the callers apart: 0 is a poll made while the word moves, any other value
    // is the key pause waiting. Only the first such wait stores its frame, so a second showing on
    // the same machine leaves pauseFrame as it was.
    platform::Input readKey(int timeoutMs) override {
        if (timeoutMs != 0 && !pauseFrame) {
            pauseFrame = lastFrame;
        }
        // The queued keys are held back until presents has passed 10, so they arrive in the middle
        // of the crawl, one for each poll. Once the queue is empty, polls go to the base class
        // again.
        if (timeoutMs == 0 && presents > 10 && !duringAnimation.empty()) {
            const platform::Input input = duringAnimation.front();
            duringAnimation.pop_front();
            return input;
        }
        return FakePlatform::readKey(timeoutMs);
    }

    std::vector<platform::Frame> frames;
    std::optional<platform::Frame> pauseFrame;
    std::deque<platform::Input> duringAnimation;
};

// Rows are searched from the top and the first match wins. The position is 1-based like the
// frame's own rows and columns, so text index 3 is reported as column 4.
std::optional<std::pair<int, int>> wordAt(const platform::Frame& frame) {
    for (int r = 1; r <= platform::kRows; ++r) {
        const auto at = textRow(frame, r).find("bug");
        if (at != std::string::npos) {
            return std::pair{r, static_cast<int>(at) + 1};
        }
    }
    return std::nullopt;
}

struct Summary {
    SummaryMachine machine;
    // Must stay below machine: members are built in declaration order, and the console is
    // constructed on the machine.
    console::Console con{machine};

    // The key that ends the pause is typed ahead, one for one showing. A test that shows the
    // summary again has to type another.
    explicit Summary(const EquipmentInfo& info) {
        machine.equipment = info;
        machine.type("enter");
    }
    void run() {
        info::showEquipment(con);
        ASSERT_TRUE(machine.pauseFrame.has_value()) << "the summary did not wait for a key";
    }
    // The summary as drawn, before the word has moved over it.
    const platform::Frame& summary() const { return machine.frames.front(); }
};

// Each label is padded with dots to 35 characters. After the 14 blanks that labelled() puts in
// front, it fills columns 15 to 49 and its value starts at column 50.
constexpr std::string_view kMemoryLabel = "System memory......................";
constexpr std::string_view kDisketteLabel = "Floppy disk drives.................";
constexpr std::string_view kHardDiskLabel = "Hard disk drives...................";
constexpr std::string_view kParallelLabel = "Parallel printer ports.............";
constexpr std::string_view kSerialLabel = "RS-232C serial ports...............";
constexpr std::string_view kGameLabel = "Game or joy stick ports............";
constexpr std::string_view kVideoLabel = "Video type.........................";

std::string labelled(std::string_view label, std::string_view value) {
    return std::string(14, ' ') + std::string(label) + std::string(value);
}

// One machine and the rows expected for it. A row from 5 to 15 that is not listed in rows is
// expected to be blank, apart from row 6, which the test checks by itself.
struct SummaryCase {
    const char* name;
    EquipmentInfo machine;
    std::vector<std::pair<int, std::string>> rows;     // rows 5..15; the others must be empty
    std::vector<std::pair<int, char>> missingColours;  // row of a text at column 1, its colour
};

// Five machines, each lacking one piece more than the next has, as the POSIX reading finds
// them in its fixture trees.
TEST(EquipmentSummary, ShowsWhatTheMachineHasAndLacks) {
    // A piece the machine has is drawn two rows below the text before it, a missing one on the
    // very next row. With the floppy line on row 6, a hard disk goes to row 8, but "no hard disk"
    // to row 7, and everything below moves up with it. Only the printer message is expected in
    // yellow.
    const SummaryCase cases[] = {
        {"no hard disk",
         equipment(639, 1, 0, 0, 0, 0, false),
         {{7, "no hard disk"},
          {8, "no printer ports"},
          {9, "no serial port"},
          {10, "no game port"}},
         {{7, '7'}, {8, 'e'}, {9, '7'}, {10, '7'}}},
        {"hard disk, no printer",
         equipment(639, 1, 1, 0, 0, 0, false),
         {{8, labelled(kHardDiskLabel, " 1")},
          {9, "no printer ports"},
          {10, "no serial port"},
          {11, "no game port"}},
         {{9, 'e'}, {10, '7'}, {11, '7'}}},
        {"printer, no serial port",
         equipment(639, 1, 1, 1, 0, 0, false),
         {{8, labelled(kHardDiskLabel, " 1")},
          {10, labelled(kParallelLabel, " 1")},
          {11, "no serial port"},
          {12, "no game port"}},
         {{11, '7'}, {12, '7'}}},
        {"serial, no game port",
         equipment(639, 1, 1, 1, 2, 0, false),
         {{8, labelled(kHardDiskLabel, " 1")},
          {10, labelled(kParallelLabel, " 1")},
          {12, labelled(kSerialLabel, " 2")},
          {13, "no game port"}},
         {{13, '7'}}},
        {"monochrome",
         equipment(639, 1, 1, 1, 1, 1, true),
         {{8, labelled(kHardDiskLabel, " 1")},
          {10, labelled(kParallelLabel, " 1")},
          {12, labelled(kSerialLabel, " 1")},
          {14, labelled(kGameLabel, " 1")}},
         {}},
    };
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        Summary s(c.machine);
        s.run();
        const platform::Frame& frame = s.summary();
        ASSERT_EQ(wordAt(frame), (std::pair{4, 4}));
        // The word covers columns 4 to 6 of the 14 leading blanks. Dropping six blanks and putting
        // "   bug" in their place keeps the label at column 15.
        EXPECT_EQ(trimmed(textRow(frame, 4)),
                  "   bug" + labelled(kMemoryLabel, "  639k ram").substr(6));
        EXPECT_EQ(trimmed(textRow(frame, 6)), labelled(kDisketteLabel, " 1"));
        for (int r = 5; r <= 15; ++r) {
            if (r == 6) {
                continue;
            }
            std::string expected;
            for (const auto& [row, text] : c.rows) {
                // Keeps the text of the matching entry. When none matches, expected stays empty
                // and the row has to be blank.
                expected = row == r ? text : expected;
            }
            EXPECT_EQ(trimmed(textRow(frame, r)), expected) << "row " << r;
        }
        EXPECT_EQ(trimmed(textRow(frame, 16)),
                  labelled(kVideoLabel, c.machine.monochrome ? " monochrome" : " color graphics"));
        for (const auto& [row, fg] : c.missingColours) {
            const std::string colours = colourRow(frame, row);
            // Twelve is the length of the shortest messages, "no hard disk" and "no game port", so
            // the comparison stays inside the text for every message.
            EXPECT_EQ(colours.substr(0, 12), std::string(12, fg)) << "row " << row;
        }
    }
}

TEST(EquipmentSummary, LabelsGreyValuesYellowOnBlue) {
    Summary s(equipment(640, 2, 1, 1, 1, 1, false));
    s.run();
    const platform::Frame& frame = s.summary();
    EXPECT_EQ(trimmed(textRow(frame, 4)),
              "   bug" + labelled(kMemoryLabel, "  640k ram").substr(6));
    // 640 right-aligned in columns 50..54, "k ram" in 55..59.
    EXPECT_EQ(colourRow(frame, 4).substr(14),
              std::string(35, '7') + std::string(10, 'e') + std::string(21, '7'));
    EXPECT_EQ(textRow(frame, 6).substr(49, 3), " 2 ");
    for (int r : {6, 8, 10, 12, 14, 16}) {
        EXPECT_EQ(colourRow(frame, r).substr(14, 35), std::string(35, '7')) << "row " << r;
        // Index 50 is column 51, where the digit stands after its leading blank. On row 16 it is
        // the first letter of the video type.
        EXPECT_EQ(colourRow(frame, r)[50], 'e') << "row " << r;
    }
    for (int r = 1; r <= platform::kRows; ++r) {
        for (int c = 1; c <= platform::kCols; ++c) {
            ASSERT_EQ(frame.at(r, c).colour.bg, 1) << "row " << r << " column " << c;
        }
    }
    // The key pause clears the screen afterwards.
    EXPECT_EQ(s.con.screen.at(4, 15), (platform::Cell{' ', {0, 7}}));
}

// Includes lastRow, so the length is lastRow - row + 1: diagonal(4, 4, 20) has 17 cells and ends
// at row 20, column 20.
std::vector<std::pair<int, int>> diagonal(int row, int col, int lastRow) {
    std::vector<std::pair<int, int>> cells;
    for (; row <= lastRow; ++row, ++col) {
        cells.emplace_back(row, col);
    }
    return cells;
}

TEST(EquipmentSummary, TheWordCrawlsInDiagonalsOneFramePerStep) {
    std::vector<std::pair<int, int>> path;
    // After row 20 the word goes back to row 4, one column further right: (20, 20) is followed by
    // (4, 21). The fifth diagonal is cut short at (7, 75), where the column returns to 4 but the
    // row runs on to 8. The lengths are 4 * 17 + 4 + 13 + 15 = 100.
    for (const auto& part :
         {diagonal(4, 4, 20), diagonal(4, 21, 20), diagonal(4, 38, 20), diagonal(4, 55, 20),
          diagonal(4, 72, 7), diagonal(8, 4, 20), diagonal(4, 17, 18)}) {
        path.insert(path.end(), part.begin(), part.end());
    }
    ASSERT_EQ(path.size(), 100u);

    Summary s(equipment(640, 1, 1, 1, 1, 1, false));
    s.run();
    ASSERT_EQ(s.machine.frames.size(), 101u);  // one per step, one for the key pause
    for (std::size_t i = 0; i < path.size(); ++i) {
        SCOPED_TRACE(i);
        const platform::Frame& frame = s.machine.frames[i];
        EXPECT_EQ(wordAt(frame), path[i]);
        if (i > 0) {
            int changed = 0;
            for (std::size_t cell = 0; cell < frame.cells.size(); ++cell) {
                changed += frame.cells[cell] == s.machine.frames[i - 1].cells[cell] ? 0 : 1;
            }
            // A step blanks three cells and writes three on the next row. The limit is an upper
            // one because a cell that is blanked or written may already look the same.
            EXPECT_LE(changed, 6);
        }
    }
    EXPECT_EQ(s.machine.pausedMs, 100 * 20);
    // The word has been taken off the screen before the wait for a key begins.
    EXPECT_EQ(wordAt(*s.machine.pauseFrame), std::nullopt);

    // Every showing starts afresh at row 4, column 4.
    s.machine.frames.clear();
    // The first pause has used up the key typed by the constructor.
    s.machine.type("enter");
    info::showEquipment(s.con);
    ASSERT_FALSE(s.machine.frames.empty());
    EXPECT_EQ(wordAt(s.machine.frames.front()), (std::pair{4, 4}));
}

TEST(EquipmentSummary, TheWordLeavesGapsInRowsFourAndSixteen) {
    Summary s(equipment(640, 1, 1, 1, 1, 1, false));
    s.run();
    // The starts are 1-based columns. Each must lie within the row or just past its end, since
    // replace throws for a position beyond that.
    const auto gaps = [](std::string row, std::initializer_list<int> starts) {
        for (int col : starts) {
            row.replace(static_cast<std::size_t>(col - 1), 3, "   ");
        }
        return trimmed(row);
    };
    // The word erases what it passes. It enters row 4 at columns 4, 17, 21, 38, 55 and 72, but 4
    // lies in the leading blanks and 72 beyond the text. The gap at 55 takes "k r" and leaves
    // "am".
    EXPECT_EQ(trimmed(textRow(*s.machine.pauseFrame, 4)),
              gaps(labelled(kMemoryLabel, "  640k ram") + std::string(20, ' '), {17, 21, 38, 55}));
    // Row 16 is crossed at columns 12, 16, 29, 33, 50 and 67. Columns 12 to 14 are blank already
    // and 67 is past the text, so four gaps show; the last leaves "lor graphics".
    EXPECT_EQ(trimmed(textRow(*s.machine.pauseFrame, 16)),
              gaps(labelled(kVideoLabel, " color graphics"), {16, 29, 33, 50}));
    // Columns 50 to 52 belonged to the yellow value, yet the blanks left by the word are grey.
    EXPECT_EQ(colourRow(*s.machine.pauseFrame, 16).substr(49, 3), "777");
}

TEST(EquipmentSummary, MenuKeysPressedDuringTheSummaryAreHeldForTheMenu) {
    Summary s(equipment(640, 1, 1, 1, 1, 1, false));
    // The traps are armed before the showing, so that the keys can be queued for them and the
    // check below can tell whether the summary left them armed.
    for (console::Trap trap : console::kTrapOrder) {
        console::arm(s.con, trap);
    }
    using platform::Input;
    using platform::InputKind;
    s.machine.duringAnimation = {Input{InputKind::Key, platform::extended(platform::scan::kF4)},
                                 Input{InputKind::Key, platform::extended(platform::scan::kUp)},
                                 Input{InputKind::Key, platform::extended(platform::scan::kF4)}};
    s.run();
    EXPECT_TRUE(s.machine.duringAnimation.empty()) << "the animation read no keys";
    EXPECT_EQ(s.machine.pendingKeys(), 0u) << "the key pause was not ended by its own key";
    for (console::Trap trap : console::kTrapOrder) {
        EXPECT_TRUE(console::isArmed(s.con, trap));
    }
    // Traps are queued in order of arrival, and the second F4 adds nothing while the first is
    // still waiting.
    EXPECT_EQ(s.con.keys.queue, (std::deque<console::Trap>{console::Trap::F4, console::Trap::Up}));
}

}  // namespace
