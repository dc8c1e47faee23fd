// The checks of a FAT file system that need only its bytes: its FAT copies, then its chains.

#include "disk/fat_checks.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <vector>

namespace platform {

namespace {

// Finds the first problem in a FAT file system and returns it as text, or an empty string when
// there is none. The copies of the FAT are compared first; only when they agree is the volume
// opened and its chains walked, because that walk reads the first copy alone.
std::uint16_t le16(std::span<const std::uint8_t> s, std::size_t at) {
    return static_cast<std::uint16_t>(s[at] | (s[at + 1] << 8));
}

std::uint32_t le32(std::span<const std::uint8_t> s, std::size_t at) {
    return static_cast<std::uint32_t>(s[at]) | (static_cast<std::uint32_t>(s[at + 1]) << 8) |
           (static_cast<std::uint32_t>(s[at + 2]) << 16) |
           (static_cast<std::uint32_t>(s[at + 3]) << 24);
}

}  // namespace

std::string fatCopiesProblem(const ImageRead& read, std::uint64_t offset) {
    std::array<std::uint8_t, 512> boot{};
    if (!read(offset, boot)) {
        return "its boot sector cannot be read";
    }
    const std::uint64_t sectorBytes = le16(boot, 11);
    // FAT32 leaves the 16-bit count at 22 zero and keeps its count in the 32-bit field at 36.
    const std::uint64_t fatSectors = le16(boot, 22) != 0 ? le16(boot, 22) : le32(boot, 36);
    const unsigned fats = boot[16];
    if (fatSectors == 0 || sectorBytes == 0) {
        return "its boot sector gives no FAT";
    }
    const std::uint64_t fatStart = offset + std::uint64_t{le16(boot, 14)} * sectorBytes;
    const std::uint64_t fatBytes = fatSectors * sectorBytes;
    std::vector<std::uint8_t> first(64 * 1024);
    std::vector<std::uint8_t> other(first.size());
    // The last piece may be shorter: a FAT of 125952 bytes is compared as 65536 and then 60416.
    for (std::uint64_t at = 0; at < fatBytes; at += first.size()) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(first.size(), fatBytes - at));
        if (!read(fatStart + at, std::span(first.data(), n))) {
            return "its FAT cannot be read";
        }
        // The low byte of the FAT's first entry repeats the media byte of the boot sector, so only
        // the first piece is tested.
        if (at == 0 && first[0] != boot[21]) {
            return "its FAT does not begin with the disk's media byte";
        }
        // A copy that cannot be read is reported as differing. With a single FAT the loop does not
        // run.
        for (unsigned copy = 1; copy < fats; ++copy) {
            if (!read(fatStart + copy * fatBytes + at, std::span(other.data(), n)) ||
                std::memcmp(first.data(), other.data(), n) != 0) {
                return "the copies of its FAT differ";
            }
        }
    }
    return {};
}

std::string fatFileSystemProblem(const ImageRead& read, std::uint64_t offset) {
    std::string why = fatCopiesProblem(read, offset);
    if (!why.empty()) {
        return why;
    }
    const auto volume = FatVolume::open(read, offset, why);
    return volume ? volume->check() : why;
}

}  // namespace platform
