#pragma once
// Reading a FAT file system (FAT12, FAT16, FAT32) in place: its directories with their long
// names and DOS marks, a file's bytes along its cluster chain, and a check of every chain.
// It only reads, through the caller's function; writing is left to mtools. The FAT itself is
// read a sector at a time, so memory stays small whatever the size of the disk.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Fills bytes from the image at offset; false on a read error or past the end.
using ImageRead = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> bytes)>;

struct FatEntry {
    std::string name;        // the long name when there is one, else the 8.3 name ("A.TXT")
    std::string shortName;   // the 8.3 name
    std::uint8_t marks = 0;  // the attribute byte: kReadOnlyMark, ...
    std::uint32_t firstCluster = 0;
    std::uint32_t size = 0;
    bool isDirectory() const { return (marks & 0x10) != 0; }
};

inline constexpr std::uint8_t kReadOnlyMark = 0x01;
inline constexpr std::uint8_t kHiddenMark = 0x02;
inline constexpr std::uint8_t kSystemMark = 0x04;
inline constexpr std::uint8_t kArchiveMark = 0x20;

class FatVolume {
  public:
    // The file system whose boot sector is at offset; nothing (and why) when it is unusable.
    static std::optional<FatVolume> open(ImageRead read, std::uint64_t offset, std::string& why);

    // The entries of a directory ("" the root, "DOS/SUB"), without "." and ".."; nothing when
    // it is no directory or cannot be read.
    std::optional<std::vector<FatEntry>> list(std::string_view dir) const;
    // The entry of a name ("CONFIG.SYS", "DOS/HIMEM.SYS"), found by its long or its 8.3 name
    // without regard to case.
    std::optional<FatEntry> find(std::string_view path) const;
    // The bytes of a file, piece by piece; false when its chain cannot be followed or sink
    // returns false.
    bool read(const FatEntry& file,
              const std::function<bool(std::span<const std::uint8_t>)>& sink) const;
    // Every chain of every file and directory: each cluster in range, in use, in one chain
    // only, and as many as the file's size needs. Empty when sound, else what was found.
    std::string check() const;

    // The room left: clusters free in the FAT, and the free entries of the root directory
    // where it has a fixed size (FAT12 and FAT16; on FAT32 it grows as a file does). Nothing
    // when the FAT or the root cannot be read.
    struct Room {
        std::uint64_t freeClusters = 0;
        std::uint32_t clusterBytes = 0;
        std::optional<std::uint32_t> freeRootEntries;
    };
    std::optional<Room> room() const;

  private:
    FatVolume() = default;
    std::uint32_t next(std::uint32_t cluster) const;  // the FAT entry; kBroken when unreadable
    bool isEnd(std::uint32_t value) const;
    bool inRange(std::uint32_t cluster) const { return cluster >= 2 && cluster < clusters_ + 2; }
    std::uint64_t clusterAt(std::uint32_t cluster) const;
    // Calls each for the raw 32-byte entries of a directory (cluster 0: the FAT12/16 root).
    bool entries(std::uint32_t cluster,
                 const std::function<bool(std::span<const std::uint8_t>)>& each) const;
    std::optional<std::vector<FatEntry>> listCluster(std::uint32_t cluster) const;
    std::string checkDirectory(std::uint32_t cluster, std::vector<std::uint8_t>& seen,
                               int depth) const;
    std::string checkChain(const FatEntry& entry, std::vector<std::uint8_t>& seen) const;

    ImageRead read_;
    std::uint64_t offset_ = 0;
    std::uint32_t sectorBytes_ = 0;
    std::uint32_t clusterBytes_ = 0;
    std::uint64_t fatStart_ = 0;   // bytes from the start of the image
    std::uint64_t rootStart_ = 0;  // FAT12/16
    std::uint32_t rootEntries_ = 0;
    std::uint64_t dataStart_ = 0;
    std::uint32_t clusters_ = 0;
    std::uint32_t rootCluster_ = 0;            // FAT32
    int bits_ = 0;                             // 12, 16 or 32
    mutable std::vector<std::uint8_t> cache_;  // the FAT sector read last
    mutable std::uint64_t cachedAt_ = ~std::uint64_t{0};
};

}  // namespace platform
