/*
 * Checks the equipment reading of the POSIX platform against small directory trees, and then the
 * summary screen drawn from such readings. A tree is written below a temporary directory,
 * readEquipment turns it into an EquipmentInfo, and that is either compared directly or given to a
 * fake machine on which the summary runs. The fake machine records each presented frame and the
 * one on show when the key pause begins, which is what the screen tests examine. The trees are
 * built during static initialisation from the strings above them, so those definitions must keep
 * their order.
 */
#include "info/equipment.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "console/keyboard.hpp"
#include "console/screen.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/posix/equipment.hpp"
#include "support/screen_dump.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using platform::EquipmentInfo;
using testing_support::colourRow;
using testing_support::textRow;

// Cuts the blanks that pad a row to the screen's width. For a blank row npos + 1 is 0, which gives
// an empty string.
std::string trimmed(std::string s) {
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

// A tree standing for /proc, /sys and /dev: paths ending in "/" are directories, the others
// files with the text given.
struct Tree {
    // Paths are relative to the root and must not begin with "/": joining an absolute path to root
    // would discard root and name the real system directory. The text of a directory entry is
    // ignored.
    std::vector<std::pair<std::string, std::string>> entries;
};

// The root is created first, so that even an empty tree yields an existing directory. It is
// returned for use directly in a call to readEquipment.
fs::path buildTree(const fs::path& root, const Tree& tree) {
    fs::create_directories(root);
    for (const auto& [path, text] : tree.entries) {
        if (path.ends_with('/')) {
            fs::create_directories(root / path);
        } else {
            // Entries such as "proc/iomem" come without an entry for their directory, so this
            // relies on writeFile to create the parents.
            testing_support::writeFile(root / path, text);
        }
    }
    return root;
}

// The first System RAM range ends at 0x9fbff, so conventional memory counted from address 0 is
// 0x9fc00 / 1024 = 639 KB. The range from 0x100000 upward must not add to it.
constexpr std::string_view kPcMemoryMap =
    "00000000-00000fff : Reserved\n"
    "00001000-0009fbff : System RAM\n"
    "0009fc00-000fffff : Reserved\n"
    "  000f0000-000fffff : System ROM\n"
    "00100000-bffdffff : System RAM\n"
    "  01000000-01ffffff : Kernel code\n";

// Adds entries to a common base whose block devices (loop, ram, zram, dm and sr) and tty0 must not
// be counted. A tree made with no additions therefore has no hard disk and no serial port.
Tree pcWith(std::vector<std::pair<std::string, std::string>> more) {
    Tree tree{{{"proc/iomem", std::string(kPcMemoryMap)},
               {"sys/block/loop0/", ""},
               {"sys/block/ram0/", ""},
               {"sys/block/zram0/", ""},
               {"sys/block/dm-0/", ""},
               {"sys/block/sr0/", ""},
               {"sys/class/tty/tty0/", ""}}};
    tree.entries.insert(tree.entries.end(), more.begin(), more.end());
    return tree;
}

EquipmentInfo equipment(std::int16_t kb, std::int16_t floppies, std::int16_t disks,
                        std::int16_t printers, std::int16_t serial, std::int16_t game, bool mono) {
    return EquipmentInfo{kb, floppies, disks, printers, serial, game, mono};
}

// The driver's table is put together from this heading and one line per port, with the port number
// placed in front: "0" + kUart gives "0: uart:16550A ...".
const std::string kSerialHeader = "serinfo:1.0 driver revision:\n";
const std::string kUart = ": uart:16550A port:000003F8 irq:4 tx:0 rx:0\n";
// A port that is listed but has no UART behind it. It must not count as a serial port.
const std::string kNoUart = ": uart:unknown port:000002F8 irq:3\n";

// The five machines of the summary: each lacks one piece more than the next has.
const Tree kNoHardDisk = pcWith({{"sys/block/fd0/", ""}});
// There is no fd entry here, yet one floppy drive is expected: the reading does not go below 1.
const Tree kHardDiskNoPrinter = pcWith({{"sys/block/vda/", ""}});
// The table lists two ports without a UART, while ttyS0/type alone would count as one. The
// expected 0 shows that the table, when present, decides and sysfs is not consulted.
const Tree kPrinterNoSerial =
    pcWith({{"sys/block/sda/", ""},
            {"sys/class/printer/lp0/", ""},
            {"proc/tty/driver/serial", kSerialHeader + "0" + kNoUart + "1" + kNoUart},
            {"sys/class/tty/ttyS0/type", "4\n"}});
// The printer port is found from dev/lp0 alone. Ports 0 and 2 have a UART and port 1 has none,
// which makes two serial ports. The event and mouse devices are no game ports; js0 in the next
// tree is one.
const Tree kSerialNoGame =
    pcWith({{"sys/block/sda/", ""},
            {"dev/lp0", ""},
            {"proc/tty/driver/serial", kSerialHeader + "0" + kUart + "1" + kNoUart + "2" + kUart},
            {"dev/input/event0", ""},
            {"dev/input/mouse0", ""}});
// Nothing in the tree says monochrome. That comes from the colour flag passed to readEquipment
// beside the root.
const Tree kMonochromeWithAll = pcWith({{"sys/block/sda/", ""},
                                        {"dev/lp0", ""},
                                        {"proc/tty/driver/serial", kSerialHeader + "0" + kUart},
                                        {"dev/input/js0", ""}});

struct ReadCase {
    const char* name;
    Tree tree;
    // Handed to readEquipment as it stands; the expected monochrome field is its opposite.
    bool colour;
    EquipmentInfo expected;
};

TEST(ReadEquipment, ReadsTheMachineFromProcSysAndDev) {
    std::string manyUarts = kSerialHeader;
    // Holds more of each counted piece than may be reported: 300 disks become 255, 6 floppy drives
    // 4, 6 printer ports 3 and 9 serial ports 7.
    Tree crowded = pcWith({});
    for (int i = 0; i < 300; ++i) {
        crowded.entries.push_back({"sys/block/sd" + std::to_string(i) + "/", ""});
    }
    for (int i = 0; i < 6; ++i) {
        crowded.entries.push_back({"sys/block/fd" + std::to_string(i) + "/", ""});
        crowded.entries.push_back({"dev/lp" + std::to_string(i), ""});
    }
    for (int i = 0; i < 9; ++i) {
        manyUarts += std::to_string(i) + kUart;
    }
    // Has to follow the loop that fills manyUarts, because the entry takes a copy of the string.
    crowded.entries.push_back({"proc/tty/driver/serial", manyUarts});

    // An empty tree gives the fallbacks, 640 KB and one floppy drive. In the disks case sda,
    // nvme0n1, mmcblk0, xvda and hda make five. From sysfs, types 4 and 1 count, but type 0, a
    // ttyS3 without a type and the USB port do not. A printer port found in both places counts
    // once, so lp0 and lp1 make two.
    const ReadCase cases[] = {
        {"no hard disk", kNoHardDisk, true, equipment(639, 1, 0, 0, 0, 0, false)},
        {"hard disk, no printer", kHardDiskNoPrinter, true, equipment(639, 1, 1, 0, 0, 0, false)},
        {"printer, no serial port", kPrinterNoSerial, true, equipment(639, 1, 1, 1, 0, 0, false)},
        {"serial, no game port", kSerialNoGame, true, equipment(639, 1, 1, 1, 2, 0, false)},
        {"monochrome", kMonochromeWithAll, false, equipment(639, 1, 1, 1, 1, 1, true)},
        {"nothing readable", Tree{}, true, equipment(640, 1, 0, 0, 0, 0, false)},
        {"each count clamped", crowded, true, equipment(639, 4, 255, 3, 7, 0, false)},
        // Whole disks only: no partitions, eMMC boot areas or removable media.
        {"disks",
         pcWith({{"sys/block/sda/", ""},
                 {"sys/block/sda1/partition", "1\n"},
                 {"sys/block/sdb/removable", "1\n"},
                 {"sys/block/nvme0n1/", ""},
                 {"sys/block/mmcblk0/", ""},
                 {"sys/block/mmcblk0boot0/", ""},
                 {"sys/block/mmcblk0rpmb/", ""},
                 {"sys/block/xvda/", ""},
                 {"sys/block/hda/", ""},
                 {"sys/block/fd0/", ""},
                 {"sys/block/fd1/", ""}}),
         true, equipment(639, 2, 5, 0, 0, 0, false)},
        // Without the driver's table, each ttyS port's UART type tells.
        {"serial ports from sysfs",
         pcWith({{"sys/class/tty/ttyS0/type", "4\n"},
                 {"sys/class/tty/ttyS1/type", "0\n"},
                 {"sys/class/tty/ttyS2/type", "1\n"},
                 {"sys/class/tty/ttyS3/", ""},
                 {"sys/class/tty/ttyUSB0/type", "4\n"}}),
         true, equipment(639, 1, 0, 0, 2, 0, false)},
        {"printer ports named twice",
         pcWith({{"sys/class/printer/lp0/", ""}, {"dev/lp0", ""}, {"dev/lp1", ""}}), true,
         equipment(639, 1, 0, 2, 0, 0, false)},
    };
    testing_support::TempDir dir;
    int n = 0;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own numbered directory, so that files of an earlier tree cannot show
        // up in a later reading.
        const fs::path root = buildTree(dir.path() / std::to_string(n++), c.tree);
        EXPECT_EQ(platform::posix::readEquipment({root, c.colour}), c.expected);
    }
}

TEST(ReadEquipment, ConventionalMemoryFromTheFirstRamRange) {
    // A range that starts in low memory is measured by its end and capped at 640. One that starts
    // elsewhere is measured by its size: 0x20000 bytes are 128 KB, and 0x80000000 bytes would be
    // 2097152 KB, which is cut to 32767, the largest 16-bit signed value. Without a usable RAM
    // range the result is 640.
    const std::pair<const char*, int> cases[] = {
        {"00001000-0009fbff : System RAM\n00100000-bfffffff : System RAM\n", 639},
        {"00000000-0009ffff : System RAM\n", 640},
        // Firmware that reports one range from 0 upward: the conventional part of it.
        {"00000000-7fffffff : System RAM\n", 640},
        // Readers other than root see every address as 0.
        {"00000000-00000000 : Reserved\n00000000-00000000 : System RAM\n", 640},
        // A machine whose RAM starts elsewhere: the size of its first range, within 16 bits.
        {"80000000-8001ffff : System RAM\n", 128},
        {"40000000-bfffffff : System RAM\n", 32767},
        {"00000000-00000fff : Reserved\n", 640},
        {"garbage\nzz-yy : System RAM\n", 640},
    };
    testing_support::TempDir dir;
    int n = 0;
    for (const auto& [map, kb] : cases) {
        SCOPED_TRACE(map);
        const fs::path root =
            buildTree(dir.path() / std::to_string(n++), Tree{{{"proc/iomem", map}}});
        EXPECT_EQ(platform::posix::readEquipment({root, true}).memoryKb, kb);
    }
}

// The fake machine, keeping every frame, the screen shown while the key pause waits, and
// keys that arrive while the animation runs.
class SummaryMachine : public platform::FakePlatform {
  public:
    // The base class sees the frame first, then a copy is kept, so frames holds the presentations
    // in order and its front is the untouched summary.
    void present(const platform::Frame& frame) override {
        FakePlatform::present(frame);
        frames.push_back(frame);
    }
    platform::Input readKey(int timeoutMs) override {
        // A wait with a timeout other than 0 is the key pause. Only the first one is recorded, so
        // that later waits do not replace the frame.
        if (timeoutMs != 0 && !pauseFrame) {
            pauseFrame = lastFrame;
        }
        // Keys are released only to polls, and only after presents has passed 10, so that they
        // arrive while the word is already moving.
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

std::optional<std::pair<int, int>> wordAt(const platform::Frame& frame) {
    for (int r = 1; r <= platform::kRows; ++r) {
        const auto at = textRow(frame, r).find("bug");
        if (at != std::string::npos) {
            // Text index 0 is column 1, hence the + 1.
            return std::pair{r, static_cast<int>(at) + 1};
        }
    }
    return std::nullopt;
}

struct Summary {
    testing_support::TempDir dir;
    SummaryMachine machine;
    // Built on machine, and so declared after it.
    console::Console con{machine};

    explicit Summary(const EquipmentInfo& info) {
        machine.equipment = info;
        machine.type("enter");
    }
    void run() {
        info::showEquipment(con);
        // ASSERT_TRUE returns from the function it stands in, which is why run() returns void. It
        // ends run() only, not the test that called it.
        ASSERT_TRUE(machine.pauseFrame.has_value()) << "the summary did not wait for a key";
    }
    // The summary as drawn, before the word has moved over it.
    const platform::Frame& summary() const { return machine.frames.front(); }
};

// All labels are 35 characters long, so the values line up at column 50 behind the 14 blanks added
// by labelled().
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

struct SummaryCase {
    const char* name;
    // Points to one of the trees defined above, which live as long as the program, so the table
    // needs no copies.
    const Tree* tree;
    bool colour;
    std::vector<std::pair<int, std::string>> rows;     // rows 5..15; the others must be empty
    std::vector<std::pair<int, char>> missingColours;  // row of a text at column 1, its colour
};

TEST(EquipmentSummary, ShowsTheMachineFromFixtureTrees) {
    // The same five trees as in the reading test, now followed through to the screen. A missing
    // piece uses one row and a present one two, so each further piece moves the remaining messages
    // down: "no game port" goes from row 10 to 11, 12 and 13.
    const SummaryCase cases[] = {
        {"no hard disk",
         &kNoHardDisk,
         true,
         {{7, "no hard disk"},
          {8, "no printer ports"},
          {9, "no serial port"},
          {10, "no game port"}},
         {{7, '7'}, {8, 'e'}, {9, '7'}, {10, '7'}}},
        {"hard disk, no printer",
         &kHardDiskNoPrinter,
         true,
         {{8, labelled(kHardDiskLabel, " 1")},
          {9, "no printer ports"},
          {10, "no serial port"},
          {11, "no game port"}},
         {{9, 'e'}, {10, '7'}, {11, '7'}}},
        {"printer, no serial port",
         &kPrinterNoSerial,
         true,
         {{8, labelled(kHardDiskLabel, " 1")},
          {10, labelled(kParallelLabel, " 1")},
          {11, "no serial port"},
          {12, "no game port"}},
         {{11, '7'}, {12, '7'}}},
        {"serial, no game port",
         &kSerialNoGame,
         true,
         {{8, labelled(kHardDiskLabel, " 1")},
          {10, labelled(kParallelLabel, " 1")},
          {12, labelled(kSerialLabel, " 2")},
          {13, "no game port"}},
         {{13, '7'}}},
        {"monochrome",
         &kMonochromeWithAll,
         false,
         {{8, labelled(kHardDiskLabel, " 1")},
          {10, labelled(kParallelLabel, " 1")},
          {12, labelled(kSerialLabel, " 1")},
          {14, labelled(kGameLabel, " 1")}},
         {}},
    };
    int n = 0;
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with empty equipment because the tree is to be written below s.dir, which exists
        // only once the Summary does. The real reading replaces it before run().
        Summary s(EquipmentInfo{});
        s.machine.equipment = platform::posix::readEquipment(
            {buildTree(s.dir.path() / std::to_string(n++), *c.tree), c.colour});
        s.run();
        const platform::Frame& frame = s.summary();
        ASSERT_EQ(wordAt(frame), (std::pair{4, 4}));
        // The first six of the 14 leading blanks give way to three blanks and the word, which
        // leaves the label at column 15.
        EXPECT_EQ(trimmed(textRow(frame, 4)),
                  "   bug" + labelled(kMemoryLabel, "  639k ram").substr(6));
        EXPECT_EQ(trimmed(textRow(frame, 6)), labelled(kDisketteLabel, " 1"));
        for (int r = 5; r <= 15; ++r) {
            if (r == 6) {
                continue;
            }
            std::string expected;
            for (const auto& [row, text] : c.rows) {
                // Rows without an entry keep the empty string, so stray text between the listed
                // rows fails the test.
                expected = row == r ? text : expected;
            }
            EXPECT_EQ(trimmed(textRow(frame, r)), expected) << "row " << r;
        }
        EXPECT_EQ(trimmed(textRow(frame, 16)),
                  labelled(kVideoLabel, c.colour ? " color graphics" : " monochrome"));
        for (const auto& [row, fg] : c.missingColours) {
            const std::string colours = colourRow(frame, row);
            // Compares the first 12 columns only, which is as long as the shortest message; the
            // longer ones are checked in part.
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
    // Columns 50 to 52: the digit has a blank on either side.
    EXPECT_EQ(textRow(frame, 6).substr(49, 3), " 2 ");
    for (int r : {6, 8, 10, 12, 14, 16}) {
        EXPECT_EQ(colourRow(frame, r).substr(14, 35), std::string(35, '7')) << "row " << r;
        // Column 51 holds the digit on the counting rows and the first letter of the video type on
        // row 16.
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

// Row and column advance together and lastRow is included; a row already beyond lastRow gives no
// cells.
std::vector<std::pair<int, int>> diagonal(int row, int col, int lastRow) {
    std::vector<std::pair<int, int>> cells;
    for (; row <= lastRow; ++row, ++col) {
        cells.emplace_back(row, col);
    }
    return cells;
}

TEST(EquipmentSummary, TheWordCrawlsInDiagonalsOneFramePerStep) {
    std::vector<std::pair<int, int>> path;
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
            // Three cells are cleared and three written per step, on different rows. Fewer may
            // differ where a cell keeps its look.
            EXPECT_LE(changed, 6);
        }
    }
    // Each of the 100 steps pauses for 20 ms.
    EXPECT_EQ(s.machine.pausedMs, 100 * 20);
    EXPECT_EQ(wordAt(*s.machine.pauseFrame), std::nullopt);

    // Every showing starts afresh at row 4, column 4.
    s.machine.frames.clear();
    // A fresh key for the second pause, since the first showing consumed the one typed at
    // construction.
    s.machine.type("enter");
    info::showEquipment(s.con);
    ASSERT_FALSE(s.machine.frames.empty());
    EXPECT_EQ(wordAt(s.machine.frames.front()), (std::pair{4, 4}));
}

TEST(EquipmentSummary, TheWordLeavesGapsInRowsFourAndSixteen) {
    Summary s(equipment(640, 1, 1, 1, 1, 1, false));
    s.run();
    const auto gaps = [](std::string row, std::initializer_list<int> starts) {
        for (int col : starts) {
            // Changes only the lambda's own copy of the row; col - 1 turns the 1-based column into
            // an index.
            row.replace(static_cast<std::size_t>(col - 1), 3, "   ");
        }
        return trimmed(row);
    };
    // The passes at columns 4 and 72 miss the text and leave no visible gap, so they are not
    // listed.
    EXPECT_EQ(trimmed(textRow(*s.machine.pauseFrame, 4)),
              gaps(labelled(kMemoryLabel, "  640k ram") + std::string(20, ' '), {17, 21, 38, 55}));
    // A diagonal that starts on row 4 is 12 columns further right on row 16: starts 4, 17, 21 and
    // 38 give the gaps at 16, 29, 33 and 50.
    EXPECT_EQ(trimmed(textRow(*s.machine.pauseFrame, 16)),
              gaps(labelled(kVideoLabel, " color graphics"), {16, 29, 33, 50}));
    // An erased cell takes the grey of the labels, even where the yellow value stood.
    EXPECT_EQ(colourRow(*s.machine.pauseFrame, 16).substr(49, 3), "777");
}

TEST(EquipmentSummary, MenuKeysPressedDuringTheSummaryAreHeldForTheMenu) {
    Summary s(equipment(640, 1, 1, 1, 1, 1, false));
    for (console::Trap trap : console::kTrapOrder) {
        console::arm(s.con, trap);
    }
    using platform::Input;
    using platform::InputKind;
    s.machine.duringAnimation = {Input{InputKind::Key, platform::extended(platform::scan::kF4)},
                                 Input{InputKind::Key, platform::extended(platform::scan::kUp)},
                                 Input{InputKind::Key, platform::extended(platform::scan::kF4)}};
    s.run();
    // An empty queue proves that the crawl polled at least three times after the keys were
    // released.
    EXPECT_TRUE(s.machine.duringAnimation.empty()) << "the animation read no keys";
    EXPECT_EQ(s.machine.pendingKeys(), 0u) << "the key pause was not ended by its own key";
    for (console::Trap trap : console::kTrapOrder) {
        EXPECT_TRUE(console::isArmed(s.con, trap));
    }
    // Three keys leave two entries: the repeated F4 is not queued again while one is pending.
    EXPECT_EQ(s.con.keys.queue, (std::deque<console::Trap>{console::Trap::F4, console::Trap::Up}));
}

}  // namespace
