// The equipment as read from a POSIX system's /proc, /sys and /dev, here fixture trees.

#include "platform/posix/equipment.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using platform::EquipmentInfo;

// A tree standing for /proc, /sys and /dev: paths ending in "/" are directories, the others
// files with the text given.
struct Tree {
    // Each path is relative, without a leading slash: joining an absolute path to the root would
    // drop the root, and the entry would be made in the real system's tree.
    std::vector<std::pair<std::string, std::string>> entries;
};

// Writes the entries below root in the order listed and returns root, ready to be handed to
// readEquipment. Files such as proc/iomem have no directory entry of their own, so writeFile has
// to make their parent directories.
fs::path buildTree(const fs::path& root, const Tree& tree) {
    // An empty tree still needs its root to exist, as in the "nothing readable" case.
    fs::create_directories(root);
    for (const auto& [path, text] : tree.entries) {
        if (path.ends_with('/')) {
            fs::create_directories(root / path);
        } else {
            testing_support::writeFile(root / path, text);
        }
    }
    return root;
}

// The first System RAM range ends at 0x9fbff, so conventional memory is 0x9fc00 / 1024 = 639 KB.
// It is counted from address 0, not from the range's start at 0x1000, which would give 635.
constexpr std::string_view kPcMemoryMap =
    "00000000-00000fff : Reserved\n"
    "00001000-0009fbff : System RAM\n"
    "0009fc00-000fffff : Reserved\n"
    "  000f0000-000fffff : System ROM\n"
    "00100000-bffdffff : System RAM\n"
    "  01000000-01ffffff : Kernel code\n";

// Besides the memory map, each tree gets block devices that must not count as hard disks and a tty
// that is no serial port. A reader that counted one of them would break the expected zeros.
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

// The six numbers share one type, so swapped arguments still compile; keep them in the order of
// EquipmentInfo's fields.
EquipmentInfo equipment(std::int16_t kb, std::int16_t floppies, std::int16_t disks,
                        std::int16_t printers, std::int16_t serial, std::int16_t game, bool mono) {
    return EquipmentInfo{kb, floppies, disks, printers, serial, game, mono};
}

// These strings must stay above the trees built from them, since objects in one file are
// initialised from top to bottom.
const std::string kSerialHeader = "serinfo:1.0 driver revision:\n";
// The port number goes in front: "0" + kUart makes the table line for port 0.
const std::string kUart = ": uart:16550A port:000003F8 irq:4 tx:0 rx:0\n";
const std::string kNoUart = ": uart:unknown port:000002F8 irq:3\n";

// Five machines, each lacking one piece more than the next has (the summary shows them).
const Tree kNoHardDisk = pcWith({{"sys/block/fd0/", ""}});
const Tree kHardDiskNoPrinter = pcWith({{"sys/block/vda/", ""}});
// The table lists two unknown UARTs while sysfs gives ttyS0 type 4. The expected count is 0, so
// the driver's table outweighs sysfs when both are present.
const Tree kPrinterNoSerial =
    pcWith({{"sys/block/sda/", ""},
            {"sys/class/printer/lp0/", ""},
            {"proc/tty/driver/serial", kSerialHeader + "0" + kNoUart + "1" + kNoUart},
            {"sys/class/tty/ttyS0/type", "4\n"}});
// Ports 0 and 2 have a UART and port 1 has none, which makes 2. The event and mouse devices must
// not pass for a game port; js0 in the next tree does.
const Tree kSerialNoGame =
    pcWith({{"sys/block/sda/", ""},
            {"dev/lp0", ""},
            {"proc/tty/driver/serial", kSerialHeader + "0" + kUart + "1" + kNoUart + "2" + kUart},
            {"dev/input/event0", ""},
            {"dev/input/mouse0", ""}});
const Tree kMonochromeWithAll = pcWith({{"sys/block/sda/", ""},
                                        {"dev/lp0", ""},
                                        {"proc/tty/driver/serial", kSerialHeader + "0" + kUart},
                                        {"dev/input/js0", ""}});

struct ReadCase {
    const char* name;
    Tree tree;
    bool colour;
    EquipmentInfo expected;
};

TEST(ReadEquipment, ReadsTheMachineFromProcSysAndDev) {
    std::string manyUarts = kSerialHeader;
    Tree crowded = pcWith({});
    // Three hundred disks must come out as 255. Their names end in digits and still count, so a
    // trailing digit alone cannot mark a partition.
    for (int i = 0; i < 300; ++i) {
        crowded.entries.push_back({"sys/block/sd" + std::to_string(i) + "/", ""});
    }
    // Six floppy drives are cut to 4 and six printers to 3; the nine UARTs below are cut to 7.
    for (int i = 0; i < 6; ++i) {
        crowded.entries.push_back({"sys/block/fd" + std::to_string(i) + "/", ""});
        crowded.entries.push_back({"dev/lp" + std::to_string(i), ""});
    }
    for (int i = 0; i < 9; ++i) {
        manyUarts += std::to_string(i) + kUart;
    }
    crowded.entries.push_back({"proc/tty/driver/serial", manyUarts});

    // A machine without any fd entry is still expected to have one floppy drive. In the "disks"
    // case sda, nvme0n1, mmcblk0, xvda and hda make 5.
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
        // A directory for each case keeps one tree's entries from being counted in the next.
        const fs::path root = buildTree(dir.path() / std::to_string(n++), c.tree);
        EXPECT_EQ(platform::posix::readEquipment({root, c.colour}), c.expected);
    }
}

TEST(ReadEquipment, ConventionalMemoryFromTheFirstRamRange) {
    // The range 80000000-8001ffff holds 0x20000 bytes, or 128 KB. The 2 GB range after it would be
    // 2097152 KB and stops at 32767, the largest signed 16-bit value. Where no usable range is
    // found, 640 is the answer.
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

}  // namespace
