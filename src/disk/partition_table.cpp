// Recognising a FAT file system in a disk image and the MBR partition table in front of it.

#include "disk/partition_table.hpp"

namespace platform {

namespace {

// Decides from a sector the caller has already read whether it is a FAT boot sector or holds a
// partition table, and which partition to use. Partitions are numbered 1 to 4 throughout, and 0
// means that none was named or none fits. Nothing here reads the image; only the test for a
// regular file, passed in by the caller, looks outside.
constexpr std::size_t kTableStart = 446;
constexpr std::size_t kEntrySize = 16;
constexpr std::uint8_t kActive = 0x80;
constexpr std::uint8_t kFatTypes[] = {0x01, 0x04, 0x06, 0x0b, 0x0c, 0x0e};

std::uint16_t le16(std::span<const std::uint8_t, kSectorSize> s, std::size_t at) {
    return static_cast<std::uint16_t>(s[at] | (s[at + 1] << 8));
}

std::uint32_t le32(std::span<const std::uint8_t, kSectorSize> s, std::size_t at) {
    return static_cast<std::uint32_t>(s[at]) | (static_cast<std::uint32_t>(s[at + 1]) << 8) |
           (static_cast<std::uint32_t>(s[at + 2]) << 16) |
           (static_cast<std::uint32_t>(s[at + 3]) << 24);
}

bool isPowerOfTwo(unsigned n) {
    return n != 0 && (n & (n - 1)) == 0;
}

bool hasSignature(std::span<const std::uint8_t, kSectorSize> s) {
    return s[510] == 0x55 && s[511] == 0xaa;
}

}  // namespace

// Tries the whole value as a file first, so an existing file really called "disk.img:2" is taken
// as it is, with partition 0. Otherwise that value gives the file "disk.img" and partition 2.
std::optional<ImageChoice> splitImageName(const std::string& value,
                                          bool (*isRegularFile)(const std::filesystem::path&)) {
    if (value.empty()) {
        return std::nullopt;
    }
    if (isRegularFile(value)) {
        return ImageChoice{value, 0};
    }
    const std::size_t colon = value.rfind(':');
    // The colon must have a name before it and exactly one character after it.
    if (colon == std::string::npos || colon == 0 || colon + 2 != value.size()) {
        return std::nullopt;
    }
    const char digit = value[colon + 1];
    if (digit < '1' || digit > '4') {
        return std::nullopt;
    }
    const std::string file = value.substr(0, colon);
    if (!isRegularFile(file)) {
        return std::nullopt;
    }
    return ImageChoice{file, digit - '0'};
}

// Requires all the fields to be plausible together, since a jump alone may also start other boot
// code. The signature at the end is not asked for.
bool isFatBootSector(std::span<const std::uint8_t, kSectorSize> s) {
    const bool jump = s[0] == 0xe9 || (s[0] == 0xeb && s[2] == 0x90);
    const unsigned bytesPerSector = le16(s, 11);
    const unsigned sectorsPerCluster = s[13];
    const unsigned reserved = le16(s, 14);
    const unsigned fats = s[16];
    const unsigned totalSectors = le16(s, 19) != 0 ? le16(s, 19) : le32(s, 32);
    const unsigned media = s[21];
    return jump && isPowerOfTwo(bytesPerSector) && bytesPerSector >= 512 &&
           bytesPerSector <= 4096 && isPowerOfTwo(sectorsPerCluster) && reserved >= 1 &&
           (fats == 1 || fats == 2) && totalSectors != 0 && (media == 0xf0 || media >= 0xf8);
}

std::optional<std::array<Partition, 4>> partitionTable(
    std::span<const std::uint8_t, kSectorSize> s) {
    if (!hasSignature(s)) {
        return std::nullopt;
    }
    std::array<Partition, 4> table{};
    bool any = false;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::size_t at = kTableStart + i * kEntrySize;
        Partition& p = table[i];
        p.status = s[at];
        p.type = s[at + 4];
        p.firstSector = le32(s, at + 8);
        p.sectors = le32(s, at + 12);
        // A status byte is either 0 or the active mark; one other value in any of the four records
        // rejects the whole table.
        if (p.status != 0 && p.status != kActive) {
            return std::nullopt;  // not a table: boot code or data in its place
        }
        any = any || (p.type != 0 && p.sectors != 0);
    }
    // Four empty records count as no table, even with the signature in place.
    if (!any) {
        return std::nullopt;
    }
    return table;
}

bool isFatPartitionType(std::uint8_t type) {
    for (const auto fat : kFatTypes) {
        if (type == fat) {
            return true;
        }
    }
    return false;
}

// A partition asked for by number is taken whatever its type, as long as it is in use. Without a
// number, the first active FAT partition wins, then the first FAT one: if 1 and 2 are FAT and only
// 2 is active, the answer is 2; if only a partition of another type is active, it is 1.
int choosePartition(const std::array<Partition, 4>& table, int asked) {
    auto used = [&](int n) {
        const Partition& p = table[static_cast<std::size_t>(n - 1)];
        // A first sector of 0 would point back at the sector that holds the table.
        return p.type != 0 && p.sectors != 0 && p.firstSector != 0;
    };
    if (asked != 0) {
        // The range is tested before used, which would otherwise index outside the table.
        return asked >= 1 && asked <= 4 && used(asked) ? asked : 0;
    }
    for (int n = 1; n <= 4; ++n) {
        const Partition& p = table[static_cast<std::size_t>(n - 1)];
        if (used(n) && p.status == kActive && isFatPartitionType(p.type)) {
            return n;
        }
    }
    for (int n = 1; n <= 4; ++n) {
        if (used(n) && isFatPartitionType(table[static_cast<std::size_t>(n - 1)].type)) {
            return n;
        }
    }
    return 0;
}

}  // namespace platform
