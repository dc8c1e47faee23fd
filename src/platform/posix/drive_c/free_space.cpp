// The free clusters of a FAT file system, read from its boot sector and its first FAT with
// pread, and punched out with fallocate.

#include "platform/posix/drive_c/free_space.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>
#include <vector>

#include "platform/posix/drive_c/file_bytes.hpp"

namespace platform::posix {

namespace {

// Works out where the parts of a FAT file system lie and uses that for two kinds of upkeep on the
// open file: setting the FAT32 next-free hint back, and punching holes where runs of free clusters
// are. Both start from layoutOf, which turns boot sector fields into byte positions or refuses
// them. releaseFreeClusters then loads the first FAT into memory and walks it once through entry.
// It acts on the FAT as it was read, so nothing else may allocate clusters meanwhile.
bool readFully(int fd, std::uint64_t at, std::uint8_t* bytes, std::size_t size) {
    int error = 0;
    return readFullyAt(fd, at, bytes, size, error) == size;
}

std::uint32_t little(const std::uint8_t* bytes, int width) {
    std::uint32_t value = 0;
    for (int i = width; i-- > 0;) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// Where a file system's parts are, from its boot sector, in bytes from the start of the file.
struct Layout {
    std::uint64_t fatStart = 0;
    std::uint64_t fatBytes = 0;
    // Where cluster 2 begins, the first cluster that holds data.
    std::uint64_t dataStart = 0;
    std::uint64_t clusterBytes = 0;
    // How many data clusters there are; numbering starts at 2, so the last one is clusters + 1.
    std::uint32_t clusters = 0;
    int bits = 0;
    std::uint64_t fsInfo = 0;  // FAT32: its FSInfo sector, 0 when none
};

std::optional<Layout> layoutOf(int fd, std::uint64_t offset) {
    std::array<std::uint8_t, 512> boot{};
    if (!readFully(fd, offset, boot.data(), boot.size())) {
        return std::nullopt;
    }
    const std::uint32_t sector = little(&boot[11], 2);
    const std::uint32_t perCluster = boot[13];
    const std::uint32_t reserved = little(&boot[14], 2);
    const std::uint32_t fats = boot[16];
    const std::uint32_t rootEntries = little(&boot[17], 2);
    std::uint32_t total = little(&boot[19], 2);
    std::uint32_t fatSectors = little(&boot[22], 2);
    // A total too large for the 16-bit field is stored as 0 there and held in the 32-bit field at
    // 32.
    if (total == 0) {
        total = little(&boot[32], 4);
    }
    // FAT32 leaves the 16-bit FAT size at 0 and keeps its size in the 32-bit field at 36.
    const bool fat32 = fatSectors == 0;
    if (fat32) {
        fatSectors = little(&boot[36], 4);
    }
    // x & (x - 1) is 0 for a power of two: 512 & 511 gives 0, but 768 & 767 gives 512. The limits
    // also keep the divisors below from being 0.
    if (sector < 512 || sector > 4096 || (sector & (sector - 1)) != 0 || perCluster == 0 ||
        (perCluster & (perCluster - 1)) != 0 || fats == 0 || fats > 2 || fatSectors == 0) {
        return std::nullopt;
    }
    // Root entries take 32 bytes each, rounded up to whole sectors: 512 entries in 512-byte
    // sectors give (16384 + 511) / 512 = 32.
    const std::uint64_t rootSectors = (rootEntries * 32ULL + sector - 1) / sector;
    const std::uint64_t dataSector = reserved + std::uint64_t{fats} * fatSectors + rootSectors;
    // Without this the unsigned subtraction below could wrap to a huge cluster count.
    if (dataSector >= total) {
        return std::nullopt;
    }
    Layout layout;
    layout.clusters = static_cast<std::uint32_t>((total - dataSector) / perCluster);
    layout.bits = fat32 ? 32 : layout.clusters < 4085 ? 12 : 16;
    layout.fatStart = offset + std::uint64_t{reserved} * sector;
    layout.fatBytes = std::uint64_t{fatSectors} * sector;
    layout.dataStart = offset + dataSector * sector;
    layout.clusterBytes = std::uint64_t{perCluster} * sector;
    const std::uint32_t fsInfo = fat32 ? little(&boot[48], 2) : 0;
    // 0 and 0xFFFF both stand for no FSInfo sector, and a number past the reserved sectors would
    // point into the FAT or the data.
    if (fsInfo != 0 && fsInfo != 0xFFFF && fsInfo < reserved) {
        layout.fsInfo = offset + std::uint64_t{fsInfo} * sector;
    }
    return layout;
}

std::uint32_t entry(const std::vector<std::uint8_t>& fat, int bits, std::uint32_t cluster) {
    if (bits == 32) {
        // The top four bits of a FAT32 entry are reserved and do not count, so an entry with only
        // those set is still free.
        return little(&fat[cluster * 4ULL], 4) & 0x0FFFFFFF;
    }
    if (bits == 16) {
        return little(&fat[cluster * 2ULL], 2);
    }
    // Two 12-bit entries share three bytes: cluster 2 starts at byte 3 and takes the low 12 bits
    // of the pair, cluster 3 starts at byte 4 and takes the high 12.
    const std::uint32_t pair = little(&fat[cluster * 3ULL / 2], 2);
    return (cluster & 1) != 0 ? pair >> 4 : pair & 0x0FFF;
}

}  // namespace

void rewindAllocation(int fd, std::uint64_t offset) {
    const auto layout = layoutOf(fd, offset);
    if (!layout || layout->fsInfo == 0) {
        return;
    }
    std::array<std::uint8_t, 512> info{};
    // Both signatures must be there before anything is written, so that a sector holding something
    // else is left alone.
    if (!readFully(fd, layout->fsInfo, info.data(), info.size()) ||
        little(&info[0], 4) != 0x41615252 || little(&info[484], 4) != 0x61417272) {
        return;
    }
    static constexpr std::array<std::uint8_t, 4> kFirst{2, 0, 0, 0};
    if (little(&info[492], 4) != 2) {
        // Only a hint: a write that does not happen leaves the file system as sound.
        (void)!::pwrite(fd, kFirst.data(), kFirst.size(), static_cast<off_t>(layout->fsInfo + 492));
    }
}

bool releaseFreeClusters(int fd, std::uint64_t offset) {
    constexpr std::uint64_t kSmallest = 64 * 1024;      // a qcow2 cluster, a VDI block's part
    constexpr std::uint64_t kLargestFat = 64ULL << 20;  // FAT32 of 2 TB with 32 KiB clusters
    const auto layout = layoutOf(fd, offset);
    if (!layout || layout->fatBytes > kLargestFat) {
        return false;
    }
    // Room for the entries 0 to clusters + 1, and 2 bytes more because a 12-bit entry is read as a
    // pair and the division rounds down: 100 clusters give 102 * 12 / 8 + 2 = 155.
    const std::uint64_t needed = (std::uint64_t{layout->clusters} + 2) * layout->bits / 8 + 2;
    std::vector<std::uint8_t> fat(layout->fatBytes < needed ? needed : layout->fatBytes, 0);
    if (!readFully(fd, layout->fatStart, fat.data(), layout->fatBytes)) {
        return false;
    }
    // Takes the clusters from first up to, but not including, end. A run under kSmallest is passed
    // over and counts as success.
    const auto punch = [&](std::uint32_t first, std::uint32_t end) {
        const std::uint64_t bytes = std::uint64_t{end - first} * layout->clusterBytes;
        if (bytes < kSmallest) {
            return true;
        }
        const std::uint64_t at =
            layout->dataStart + std::uint64_t{first - 2} * layout->clusterBytes;
        int rc;
        do {
            rc = ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(at),
                             static_cast<off_t>(bytes));
        } while (rc != 0 && errno == EINTR);
        return rc == 0;
    };
    const std::uint32_t last = layout->clusters + 2;
    std::uint32_t runStart = 0;
    // Goes one step past the last cluster, and that step counts as not free, so a run reaching the
    // end is punched too. runStart is 0 while no run is open: with 2 to 4 free and 5 in use, the
    // call is punch(2, 5).
    for (std::uint32_t cluster = 2; cluster <= last; ++cluster) {
        const bool free = cluster < last && entry(fat, layout->bits, cluster) == 0;
        if (free && runStart == 0) {
            runStart = cluster;
        } else if (!free && runStart != 0) {
            if (!punch(runStart, cluster)) {
                return false;
            }
            runStart = 0;
        }
    }
    return true;
}

}  // namespace platform::posix
