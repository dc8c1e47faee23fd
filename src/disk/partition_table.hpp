#pragma once
// The partition table of a disk image: where in it the FAT file system starts. The image is
// a floppy or superfloppy (the file system at offset 0) or a hard disk with an MBR partition
// table; "disk.img:N" chooses partition N (1 to 4) of the table.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

constexpr std::size_t kSectorSize = 512;
using Sector = std::array<std::uint8_t, kSectorSize>;

// How a drive-C name splits into the image file and the partition it asks for.
struct ImageChoice {
    std::filesystem::path file;
    int partition = 0;  // 0: the active FAT partition, else the first, else offset 0
};

// value names an image when it is a regular file as a whole; otherwise when it ends in ":N"
// and the part before names a regular file. So "odd:1" that exists is the file itself, and
// "odd:1:2" is partition 2 of it.
std::optional<ImageChoice> splitImageName(const std::string& value,
                                          bool (*isRegularFile)(const std::filesystem::path&));

// Whether a sector starts a FAT file system: a jump, and a BIOS parameter block that adds up.
bool isFatBootSector(std::span<const std::uint8_t, kSectorSize> sector);

struct Partition {
    std::uint8_t status = 0;  // 0x80: active
    std::uint8_t type = 0;
    std::uint32_t firstSector = 0;
    std::uint32_t sectors = 0;
};

// The four primary entries of an MBR, or nothing when the sector holds no partition table.
std::optional<std::array<Partition, 4>> partitionTable(
    std::span<const std::uint8_t, kSectorSize> sector);

bool isFatPartitionType(std::uint8_t type);

// The partition chosen (1 to 4) of a table: the asked one when it is not empty, else the
// active FAT partition, else the first FAT partition. 0 when there is none.
int choosePartition(const std::array<Partition, 4>& table, int asked);

}  // namespace platform
