// A FAT file system read in place: boot sector, FAT entries, directories, chains.

#include "disk/fat_volume.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "text/ascii.hpp"

namespace platform {

namespace {

// Works out from the boot sector where the FAT, the root directory and the clusters lie, then
// answers each question by reading through the caller's function. A volume comes only from open,
// which refuses sizes the later arithmetic could not divide by. Directory records pass from
// entries to listCluster, and find, list and checkDirectory build on its lists. Chains are
// followed through next, whose one-block cache changes even in const methods, so two threads must
// not share a volume without a lock.
constexpr std::size_t kEntryBytes = 32;
constexpr std::size_t kFatBlock = 4096;
constexpr std::size_t kPiece = 64 * 1024;
constexpr std::uint8_t kLongNameMarks = 0x0f;
constexpr std::uint8_t kVolumeMark = 0x08;
constexpr std::uint8_t kDeleted = 0xe5;
constexpr int kMaxDepth = 64;
// Larger than any value next can take from a FAT, as FAT32 entries are cut to 28 bits. It also
// lies above every end mark, so a caller that must tell the two apart tests for it before calling
// isEnd.
constexpr std::uint32_t kBroken = 0xffffffff;

std::uint16_t le16(std::span<const std::uint8_t> s, std::size_t at) {
    return static_cast<std::uint16_t>(s[at] | (s[at + 1] << 8));
}

std::uint32_t le32(std::span<const std::uint8_t> s, std::size_t at) {
    return static_cast<std::uint32_t>(le16(s, at)) |
           (static_cast<std::uint32_t>(le16(s, at + 2)) << 16);
}

bool isPowerOfTwo(std::uint32_t n) {
    return n != 0 && (n & (n - 1)) == 0;
}

std::string trimmed(std::span<const std::uint8_t> bytes) {
    std::string text(bytes.begin(), bytes.end());
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// Rotates the sum right by one bit and adds the next of the 11 name bytes, keeping 8 bits. For "A"
// followed by a space, 0x41 becomes 0x80 + 0x20 + 0x20 = 0xc0. Each piece of a long name carries
// this sum, which ties it to its short entry.
std::uint8_t shortNameSum(std::span<const std::uint8_t> entry) {
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < 11; ++i) {
        sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + entry[i]);
    }
    return sum;
}

// Encodes one 16-bit unit at a time: 0x00e9 becomes the bytes c3 a9. A surrogate pair therefore
// gives two question marks.
void appendUtf8(std::string& out, std::uint16_t unit) {
    if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xc0 | (unit >> 6));
        out += static_cast<char>(0x80 | (unit & 0x3f));
    } else if (unit >= 0xd800 && unit < 0xe000) {
        out += '?';  // half of a pair: no name this program looks for
    } else {
        out += static_cast<char>(0xe0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (unit & 0x3f));
    }
}

// The long name being gathered from the entries in front of a short one.
struct LongName {
    std::array<std::uint16_t, 20 * 13> units{};
    // How many pieces the name has, taken from the piece marked 0x40; while valid is true it is
    // between 1 and 20, which keeps every index within units.
    int parts = 0;
    std::uint8_t sum = 0;
    bool valid = false;

    // Pieces lie on the disk last one first. A name of 20 characters comes as 0x42, which starts
    // the gathering and fills units 13 to 25, then 0x01, which fills units 0 to 12. A piece with
    // another sum or a number out of range spoils the name until the next piece marked 0x40.
    void add(std::span<const std::uint8_t> e) {
        const int order = e[0] & 0x1f;
        if ((e[0] & 0x40) != 0) {
            parts = order;
            sum = e[13];
            valid = order >= 1 && order <= 20;
            units.fill(0xffff);
        } else if (e[13] != sum) {
            valid = false;
        }
        if (!valid || order < 1 || order > parts) {
            valid = false;
            return;
        }
        // The 13 units are split into groups of 5, 6 and 2, around the bytes where every entry has
        // its marks, and where a long name piece has its sum and an unused cluster field.
        static constexpr std::size_t kAt[] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
        for (std::size_t i = 0; i < 13; ++i) {
            units[static_cast<std::size_t>(order - 1) * 13 + i] = le16(e, kAt[i]);
        }
    }

    // Call this only while valid is true, as parts may otherwise exceed the room in units. A name
    // that fills its last piece exactly has no terminator, and the loop's bound ends it.
    std::string text() const {
        std::string out;
        for (int i = 0; i < parts * 13; ++i) {
            const std::uint16_t unit = units[static_cast<std::size_t>(i)];
            if (unit == 0 || unit == 0xffff) {
                break;
            }
            appendUtf8(out, unit);
        }
        return out;
    }
};

}  // namespace

std::optional<FatVolume> FatVolume::open(ImageRead read, std::uint64_t offset, std::string& why) {
    std::array<std::uint8_t, 512> boot{};
    if (!read(offset, boot)) {
        why = "its boot sector cannot be read";
        return std::nullopt;
    }
    FatVolume v;
    v.read_ = std::move(read);
    v.offset_ = offset;
    v.sectorBytes_ = le16(boot, 11);
    const std::uint32_t perCluster = boot[13];
    const std::uint32_t reserved = le16(boot, 14);
    const std::uint32_t fats = boot[16];
    v.rootEntries_ = le16(boot, 17);
    // The 16-bit count is zero when the 32-bit one is used instead.
    const std::uint64_t total = le16(boot, 19) != 0 ? le16(boot, 19) : le32(boot, 32);
    const std::uint64_t fatSectors = le16(boot, 22) != 0 ? le16(boot, 22) : le32(boot, 36);
    // Besides refusing sectors that are no FAT boot sector, this keeps zero out of the divisions
    // by sector and cluster size below.
    if (!isPowerOfTwo(v.sectorBytes_) || v.sectorBytes_ < 512 || v.sectorBytes_ > 4096 ||
        !isPowerOfTwo(perCluster) || reserved == 0 || fats == 0 || fatSectors == 0) {
        why = "its boot sector does not describe a FAT file system";
        return std::nullopt;
    }
    v.clusterBytes_ = v.sectorBytes_ * perCluster;
    // Rounded up to whole sectors: 224 entries of 32 bytes take 14 sectors of 512. FAT32 has 0
    // entries here, so its data starts right after the FATs.
    const std::uint64_t rootSectors =
        (std::uint64_t{v.rootEntries_} * kEntryBytes + v.sectorBytes_ - 1) / v.sectorBytes_;
    const std::uint64_t metaSectors = reserved + fats * fatSectors + rootSectors;
    if (total <= metaSectors) {
        why = "its boot sector leaves no room for data";
        return std::nullopt;
    }
    v.fatStart_ = offset + std::uint64_t{reserved} * v.sectorBytes_;
    v.rootStart_ = v.fatStart_ + fats * fatSectors * v.sectorBytes_;
    v.dataStart_ = v.rootStart_ + rootSectors * v.sectorBytes_;
    const std::uint64_t clusters = (total - metaSectors) / perCluster;
    // The number of clusters alone decides the width. A floppy of 2880 sectors with 1 reserved,
    // two FATs of 9 and 14 for the root keeps 2847 clusters of one sector, fewer than 4085, so it
    // is FAT12.
    v.bits_ = clusters < 4085 ? 12 : clusters < 65525 ? 16 : 32;
    // No more clusters than the FAT has entries for.
    const std::uint64_t entries = fatSectors * v.sectorBytes_ * 8 / static_cast<unsigned>(v.bits_);
    // The first two entries belong to no cluster, hence the 2 taken off. The FAT of 9 sectors
    // holds 3072 entries, enough for 3070 clusters, so the 2847 stand.
    v.clusters_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(clusters, entries - 2));
    // On FAT12 and FAT16 the value 0 tells entries to read the fixed root area instead of a chain.
    v.rootCluster_ = v.bits_ == 32 ? le32(boot, 44) : 0;
    if (v.bits_ == 32 && !v.inRange(v.rootCluster_)) {
        why = "its root directory is outside the disk";
        return std::nullopt;
    }
    return v;
}

// Assembles the entry from single bytes, since a FAT12 entry can cross a cache block: that of
// cluster 2730 takes bytes 4095 and 4096.
std::uint32_t FatVolume::next(std::uint32_t cluster) const {
    const auto byteAt = [this](std::uint64_t pos, bool& ok) -> std::uint32_t {
        const std::uint64_t block = pos / kFatBlock;
        if (cachedAt_ != block) {
            cache_.resize(kFatBlock);
            if (!read_(fatStart_ + block * kFatBlock, cache_)) {
                // A failed read may have left the buffer half filled, so it must not pass for any
                // block.
                cachedAt_ = ~std::uint64_t{0};
                ok = false;
                return 0;
            }
            cachedAt_ = block;
        }
        return cache_[pos % kFatBlock];
    };
    bool ok = true;
    // Two FAT12 entries share three bytes. Cluster 4 starts at byte 6 and takes the low 12 bits of
    // the pair read there; cluster 5 starts at byte 7 and takes the high 12 bits.
    const std::uint64_t pos =
        bits_ == 12 ? cluster + cluster / 2 : std::uint64_t{cluster} * (bits_ / 8);
    std::uint32_t value = 0;
    for (int i = 0; i < (bits_ == 32 ? 4 : 2); ++i) {
        value |= byteAt(pos + static_cast<unsigned>(i), ok) << (8 * i);
    }
    if (!ok) {
        return kBroken;
    }
    if (bits_ == 12) {
        return (cluster & 1) != 0 ? value >> 4 : value & 0xfff;
    }
    // The top four bits of a FAT32 entry are reserved and no part of the cluster number.
    return bits_ == 32 ? value & 0x0fffffff : value;
}

// The eight highest values of each width all end a chain; the one just below them marks a bad
// cluster.
bool FatVolume::isEnd(std::uint32_t value) const {
    return value >= (bits_ == 12 ? 0xff8U : bits_ == 16 ? 0xfff8U : 0x0ffffff8U);
}

// Data clusters are numbered from 2, so the caller checks inRange first: a smaller number would
// wrap around in the subtraction.
std::uint64_t FatVolume::clusterAt(std::uint32_t cluster) const {
    return dataStart_ + std::uint64_t{cluster - 2} * clusterBytes_;
}

std::optional<FatVolume::Room> FatVolume::room() const {
    Room room;
    room.clusterBytes = clusterBytes_;
    for (std::uint32_t cluster = 2; cluster < clusters_ + 2; ++cluster) {
        const std::uint32_t value = next(cluster);
        if (value == kBroken) {
            return std::nullopt;
        }
        room.freeClusters += value == 0 ? 1 : 0;
    }
    if (bits_ != 32) {
        std::uint32_t free = 0;
        const bool read = entries(0, [&free](std::span<const std::uint8_t> e) {
            // Unlike listCluster, this goes on past the first zero record, because the unused tail
            // of the root is part of the count.
            free += e[0] == 0 || e[0] == kDeleted ? 1 : 0;
            return true;
        });
        if (!read) {
            return std::nullopt;
        }
        room.freeRootEntries = free;
    }
    return room;
}

bool FatVolume::entries(std::uint32_t cluster,
                        const std::function<bool(std::span<const std::uint8_t>)>& each) const {
    std::vector<std::uint8_t> piece;
    // Gives -1 for a failed read, 0 when each asked to stop and 1 when the walk may go on. A stop
    // asked for by each counts as success.
    const auto walk = [&](std::uint64_t at, std::uint64_t bytes) {
        piece.resize(static_cast<std::size_t>(bytes));
        if (!read_(at, piece)) {
            return -1;
        }
        for (std::size_t i = 0; i + kEntryBytes <= piece.size(); i += kEntryBytes) {
            if (!each(std::span(piece).subspan(i, kEntryBytes))) {
                return 0;
            }
        }
        return 1;
    };
    if (cluster == 0 && bits_ != 32) {
        return walk(rootStart_, std::uint64_t{rootEntries_} * kEntryBytes) >= 0;
    }
    // A sound chain cannot have more clusters than the volume, so the count of steps ends a walk
    // that goes round in circles.
    for (std::uint32_t steps = 0; steps <= clusters_; ++steps) {
        if (!inRange(cluster)) {
            return false;
        }
        const int walked = walk(clusterAt(cluster), clusterBytes_);
        if (walked <= 0) {
            return walked == 0;
        }
        cluster = next(cluster);
        if (isEnd(cluster)) {
            return true;
        }
    }
    return false;  // a loop
}

std::optional<std::vector<FatEntry>> FatVolume::listCluster(std::uint32_t cluster) const {
    std::vector<FatEntry> found;
    // Kept across the callbacks, because the pieces of a long name come before their short entry
    // and may even lie in the cluster before.
    LongName longName;
    const bool read = entries(cluster, [&](std::span<const std::uint8_t> e) {
        if (e[0] == 0) {
            return false;  // the end of the directory
        }
        if (e[0] == kDeleted) {
            longName.valid = false;
            return true;
        }
        // The value 0x0f includes the volume mark, so this test must come before the one that
        // skips volume labels.
        if (e[11] == kLongNameMarks) {
            longName.add(e);
            return true;
        }
        // The sum is taken over the bytes as stored, before 0x05 is turned back into E5h. Pieces
        // whose short entry was since replaced fail here, and the 8.3 name is used.
        const bool named = longName.valid && shortNameSum(e) == longName.sum;
        longName.valid = false;
        if ((e[11] & kVolumeMark) != 0 || e[0] == '.') {
            return true;
        }
        FatEntry entry;
        std::array<std::uint8_t, 8> base{};
        std::copy_n(e.begin(), 8, base.begin());
        if (base[0] == 0x05) {
            base[0] = kDeleted;  // a name that starts with the byte E5h
        }
        entry.shortName = trimmed(base);
        const std::string ext = trimmed(e.subspan(8, 3));
        if (!ext.empty()) {
            entry.shortName += "." + ext;
        }
        entry.name = named ? longName.text() : entry.shortName;
        entry.marks = e[11];
        // The upper half of the cluster number exists only on FAT32; the other widths must not
        // take bytes 20 and 21 for it.
        entry.firstCluster = le16(e, 26) | (bits_ == 32 ? std::uint32_t{le16(e, 20)} << 16 : 0);
        entry.size = le32(e, 28);
        found.push_back(std::move(entry));
        return true;
    });
    if (!read) {
        return std::nullopt;
    }
    return found;
}

std::optional<std::vector<FatEntry>> FatVolume::list(std::string_view dir) const {
    if (dir.empty()) {
        return listCluster(rootCluster_);
    }
    const auto entry = find(dir);
    if (!entry || !entry->isDirectory()) {
        return std::nullopt;
    }
    return listCluster(entry->firstCluster != 0 ? entry->firstCluster : rootCluster_);
}

// Goes down one directory for each part of the path. Empty parts are skipped, so "/DOS//SUB" finds
// what "DOS/SUB" finds, while an empty path finds nothing: the root has no entry.
std::optional<FatEntry> FatVolume::find(std::string_view path) const {
    std::uint32_t dir = rootCluster_;
    std::optional<FatEntry> current;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string_view part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty()) {
            continue;
        }
        // Stops before the data of an ordinary file would be read as a directory.
        if (current && !current->isDirectory()) {
            return std::nullopt;
        }
        const auto listed = listCluster(dir);
        if (!listed) {
            return std::nullopt;
        }
        const auto it = std::find_if(listed->begin(), listed->end(), [part](const FatEntry& e) {
            return equalsIgnoreCase(e.name, part) || equalsIgnoreCase(e.shortName, part);
        });
        if (it == listed->end()) {
            return std::nullopt;
        }
        current = *it;
        dir = current->firstCluster != 0 ? current->firstCluster : rootCluster_;
    }
    return current;
}

// Joins neighbouring clusters into one read. With clusters of 4096 bytes, a file of 10000 bytes in
// clusters 5, 6 and 9 is read as 8192 bytes from cluster 5 and 1808 from cluster 9. The bytes
// given to sink are overwritten by the next run, so it must copy what it keeps. An empty file
// succeeds without a call to sink.
bool FatVolume::read(const FatEntry& file,
                     const std::function<bool(std::span<const std::uint8_t>)>& sink) const {
    std::uint64_t left = file.size;
    std::uint32_t cluster = file.firstCluster;
    // Clusters that follow each other on the disk are read together, a piece at a time.
    std::vector<std::uint8_t> piece(std::max<std::size_t>(kPiece, clusterBytes_));
    std::uint32_t steps = 0;
    while (left > 0) {
        if (!inRange(cluster) || steps++ > clusters_) {
            return false;
        }
        const std::uint32_t first = cluster;
        std::uint64_t bytes = std::min<std::uint64_t>(left, clusterBytes_);
        std::uint32_t following = 0;
        while (bytes < left) {
            following = next(cluster);
            if (following != cluster + 1 || bytes + clusterBytes_ > piece.size() ||
                steps++ > clusters_) {
                break;
            }
            cluster = following;
            following = 0;
            bytes += std::min<std::uint64_t>(left - bytes, clusterBytes_);
        }
        const std::span<std::uint8_t> run(piece.data(), static_cast<std::size_t>(bytes));
        if (!read_(clusterAt(first), run) || !sink(run)) {
            return false;
        }
        left -= bytes;
        if (left > 0) {
            // When the run ended at a gap, following already holds the cluster after it.
            cluster = following != 0 ? following : next(cluster);
        }
    }
    return true;
}

// Marks each cluster in seen, which is shared by all chains of one check, so a cluster met twice
// is either a loop or shared with another file. The size is rounded up: 10000 bytes need 3
// clusters of 4096.
std::string FatVolume::checkChain(const FatEntry& entry, std::vector<std::uint8_t>& seen) const {
    const std::uint64_t need = (std::uint64_t{entry.size} + clusterBytes_ - 1) / clusterBytes_;
    if (entry.firstCluster == 0) {
        return entry.isDirectory() || need == 0 ? "" : "it has no clusters for its size";
    }
    std::uint64_t count = 0;
    std::uint32_t cluster = entry.firstCluster;
    for (;;) {
        if (!inRange(cluster)) {
            return "its chain leaves the disk";
        }
        // One bit for each cluster: cluster 19 is bit 3 of byte 2.
        std::uint8_t& byte = seen[cluster / 8];
        const auto bit = static_cast<std::uint8_t>(1U << (cluster % 8));
        if ((byte & bit) != 0) {
            return "its chain loops or shares a cluster with another file";
        }
        byte = static_cast<std::uint8_t>(byte | bit);
        ++count;
        const std::uint32_t value = next(cluster);
        if (value == kBroken) {
            return "the FAT cannot be read";
        }
        if (value == 0) {
            return "its chain holds a free cluster";
        }
        if (isEnd(value)) {
            break;
        }
        if (value == (bits_ == 12 ? 0xff7U : bits_ == 16 ? 0xfff7U : 0x0ffffff7U)) {
            return "its chain holds a bad cluster";
        }
        cluster = value;
    }
    // Directories are left out because their entries give no size. An empty file that still has a
    // cluster counts as too long.
    if (!entry.isDirectory() && count != need) {
        return count < need ? "its chain is shorter than its size"
                            : "its chain is longer than its size";
    }
    return "";
}

// Checks an entry's own chain before going into it, so a directory reached twice is reported
// instead of walked again. Names are put in front on the way back, giving "DOS/SUB/A.TXT: its
// chain leaves the disk".
std::string FatVolume::checkDirectory(std::uint32_t cluster, std::vector<std::uint8_t>& seen,
                                      int depth) const {
    if (depth > kMaxDepth) {
        return "directories nested too deep";
    }
    const auto listed = listCluster(cluster);
    if (!listed) {
        return "a directory cannot be read";
    }
    for (const auto& entry : *listed) {
        std::string problem = checkChain(entry, seen);
        if (problem.empty() && entry.isDirectory() && entry.firstCluster != 0) {
            problem = checkDirectory(entry.firstCluster, seen, depth + 1);
            if (!problem.empty()) {
                return entry.name + "/" + problem;
            }
        }
        if (!problem.empty()) {
            return entry.name + ": " + problem;
        }
    }
    return "";
}

std::string FatVolume::check() const {
    // Cluster numbers reach clusters_ + 1, so that many bits plus one are needed, rounded up to
    // bytes: 2847 clusters take 357.
    std::vector<std::uint8_t> seen((std::size_t{clusters_} + 2 + 7) / 8);
    // The FAT32 root is a chain that no directory entry names, so an entry is made up for it.
    // Marking its clusters first lets a file that runs into them be found.
    if (bits_ == 32) {
        FatEntry root;
        root.name = "the root directory";
        root.marks = 0x10;
        root.firstCluster = rootCluster_;
        std::string problem = checkChain(root, seen);
        if (!problem.empty()) {
            return root.name + ": " + problem;
        }
    }
    return checkDirectory(rootCluster_, seen, 0);
}

}  // namespace platform
