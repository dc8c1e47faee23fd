// The checks a FAT file system passes before anything is written to it, on a small FAT12
// volume made here in memory, sound and then damaged one way at a time.

#include "disk/fat_checks.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

using platform::fatCopiesProblem;
using platform::fatFileSystemProblem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kSector = 512;
// The volume: a boot sector, two FATs of one sector, a root directory of one sector (16
// entries), and one sector a cluster; 64 sectors in all.
constexpr std::size_t kFat = 1;
constexpr std::size_t kSecondFat = 2;
constexpr std::size_t kRoot = 3;
constexpr std::size_t kSectors = 64;
constexpr std::uint8_t kMedia = 0xf8;

void put16(Bytes& bytes, std::size_t at, unsigned value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xff);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The FAT12 entry of cluster in the copy at sector fat of the volume at lead.
void setEntry(Bytes& image, std::size_t lead, std::size_t fat, unsigned cluster, unsigned value) {
    const std::size_t at = lead + fat * kSector + cluster + cluster / 2;
    if (cluster % 2 == 0) {
        image[at] = static_cast<std::uint8_t>(value & 0xff);
        image[at + 1] = static_cast<std::uint8_t>((image[at + 1] & 0xf0) | ((value >> 8) & 0x0f));
    } else {
        image[at] = static_cast<std::uint8_t>((image[at] & 0x0f) | ((value & 0x0f) << 4));
        image[at + 1] = static_cast<std::uint8_t>(value >> 4);
    }
}

void setEntryInBoth(Bytes& image, std::size_t lead, unsigned cluster, unsigned value) {
    setEntry(image, lead, kFat, cluster, value);
    setEntry(image, lead, kSecondFat, cluster, value);
}

// A root directory entry: an 8.3 name as it is stored ("A       TXT").
void putFile(Bytes& image, std::size_t lead, int slot, const char* name, unsigned cluster,
             unsigned size) {
    const std::size_t at = lead + kRoot * kSector + static_cast<std::size_t>(slot) * 32;
    for (int i = 0; i < 11; ++i) {
        image[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(name[i]);
    }
    image[at + 11] = 0x20;  // the archive mark
    put16(image, at + 26, cluster);
    put16(image, at + 28, size & 0xffff);
    put16(image, at + 30, size >> 16);
}

// A.TXT of 600 bytes in clusters 2 and 3, B.TXT of 10 bytes in cluster 4; lead bytes of
// something else before the volume, as a partition has.
Bytes soundVolume(std::size_t lead) {
    Bytes image(lead + kSectors * kSector, 0);
    Bytes::iterator boot = image.begin() + static_cast<std::ptrdiff_t>(lead);
    const std::uint8_t jump[] = {0xeb, 0x3c, 0x90};
    std::copy(std::begin(jump), std::end(jump), boot);
    put16(image, lead + 11, kSector);
    image[lead + 13] = 1;         // sectors a cluster
    put16(image, lead + 14, 1);   // reserved sectors: the boot sector
    image[lead + 16] = 2;         // FAT copies
    put16(image, lead + 17, 16);  // root entries
    put16(image, lead + 19, kSectors);
    image[lead + 21] = kMedia;
    put16(image, lead + 22, 1);  // sectors a FAT
    image[lead + 510] = 0x55;
    image[lead + 511] = 0xaa;
    for (const std::size_t fat : {kFat, kSecondFat}) {
        setEntry(image, lead, fat, 0, 0xf00 | kMedia);
        setEntry(image, lead, fat, 1, 0xfff);
        setEntry(image, lead, fat, 2, 3);
        setEntry(image, lead, fat, 3, 0xfff);
        setEntry(image, lead, fat, 4, 0xfff);
    }
    putFile(image, lead, 0, "A       TXT", 2, 600);
    putFile(image, lead, 1, "B       TXT", 4, 10);
    return image;
}

platform::ImageRead readerOf(const Bytes& image) {
    return [&image](std::uint64_t at, std::span<std::uint8_t> bytes) {
        if (at > image.size() || bytes.size() > image.size() - at) {
            return false;
        }
        std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(at), bytes.size(), bytes.begin());
        return true;
    };
}

struct Case {
    const char* what;
    std::function<void(Bytes&, std::size_t lead)> damage;
    const char* copies;  // what fatCopiesProblem finds
    const char* whole;   // what fatFileSystemProblem finds
};

TEST(FatChecks, FindWhatIsWrongWithTheFileSystemWhereverItStarts) {
    const Case cases[] = {
        {"sound", [](Bytes&, std::size_t) {}, "", ""},
        {"the second copy differs",
         [](Bytes& i, std::size_t lead) { setEntry(i, lead, kSecondFat, 3, 0); },
         "the copies of its FAT differ", "the copies of its FAT differ"},
        // The copies are compared first: a chain broken in one copy only is a difference.
        {"the first copy differs",
         [](Bytes& i, std::size_t lead) { setEntry(i, lead, kFat, 3, 0); },
         "the copies of its FAT differ", "the copies of its FAT differ"},
        {"no media byte", [](Bytes& i, std::size_t lead) { setEntryInBoth(i, lead, 0, 0x5a5); },
         "its FAT does not begin with the disk's media byte",
         "its FAT does not begin with the disk's media byte"},
        {"no FAT", [](Bytes& i, std::size_t lead) { put16(i, lead + 22, 0); },
         "its boot sector gives no FAT", "its boot sector gives no FAT"},
        {"cut short in the second copy",
         [](Bytes& i, std::size_t lead) { i.resize(lead + 2 * kSector + 100); },
         "the copies of its FAT differ", "the copies of its FAT differ"},
        {"cut short in the FAT", [](Bytes& i, std::size_t lead) { i.resize(lead + kSector + 100); },
         "its FAT cannot be read", "its FAT cannot be read"},
        {"cut short in the boot sector", [](Bytes& i, std::size_t lead) { i.resize(lead + 100); },
         "its boot sector cannot be read", "its boot sector cannot be read"},
        // The copies agree; the volume itself is what is wrong.
        {"no FAT file system", [](Bytes& i, std::size_t lead) { i[lead + 13] = 3; }, "",
         "its boot sector does not describe a FAT file system"},
        {"a free cluster in a chain",
         [](Bytes& i, std::size_t lead) { setEntryInBoth(i, lead, 3, 0); }, "",
         "A.TXT: its chain holds a free cluster"},
        {"a cross-link",
         [](Bytes& i, std::size_t lead) { putFile(i, lead, 1, "B       TXT", 3, 10); }, "",
         "B.TXT: its chain loops or shares a cluster with another file"},
        {"a chain too short", [](Bytes& i, std::size_t lead) { setEntryInBoth(i, lead, 2, 0xfff); },
         "", "A.TXT: its chain is shorter than its size"},
    };
    for (const std::size_t lead : {std::size_t{0}, 3 * kSector}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (lead == 0 ? " at the start" : " in a partition"));
            Bytes image = soundVolume(lead);
            c.damage(image, lead);
            EXPECT_EQ(fatCopiesProblem(readerOf(image), lead), c.copies);
            EXPECT_EQ(fatFileSystemProblem(readerOf(image), lead), c.whole);
        }
    }
}

}  // namespace
