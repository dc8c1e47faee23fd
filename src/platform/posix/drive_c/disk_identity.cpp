// Identity fields of VDI, VHD and VMDK, read and written with pread and pwrite at the places
// their headers give.

#include "platform/posix/drive_c/disk_identity.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "platform/posix/drive_c/file_bytes.hpp"

namespace platform::posix {

namespace {

constexpr std::size_t kVdiUuids = 0x188;  // the image UUID, then the modification UUID
constexpr std::size_t kVdiUuidBytes = 32;
constexpr std::size_t kVhdFooter = 512;
constexpr std::size_t kVhdChecksum = 64;
constexpr std::size_t kVhdUniqueId = 68;
constexpr std::size_t kVhdUniqueIdBytes = 16;
constexpr std::size_t kMaxDescriptor = 64 * 1024;

struct Fd {
    int fd;
    explicit Fd(int from) : fd(from) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// A VMDK's embedded descriptor: where it is and its text up to the padding.
struct Descriptor {
    std::uint64_t at = 0;
    std::size_t room = 0;
    std::string text;
};

Descriptor descriptorOf(int fd) {
    Descriptor found;
    const std::string header = bytesAt(fd, 0, 512);
    if (header.size() < 512 || header.compare(0, 4, "KDMV") != 0) {
        return found;
    }
    found.at = littleEndian(header, 28, 8) * 512;
    const std::uint64_t room = littleEndian(header, 36, 8) * 512;
    found.room = static_cast<std::size_t>(room < kMaxDescriptor ? room : kMaxDescriptor);
    found.text = bytesAt(fd, found.at, found.room);
    found.text.resize(found.text.find('\0') == std::string::npos ? found.text.size()
                                                                 : found.text.find('\0'));
    return found;
}

// The key of a "key = value" line; "" for others.
std::string keyOf(const std::string& line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
        return {};
    }
    std::size_t end = equals;
    while (end > 0 && line[end - 1] == ' ') {
        --end;
    }
    return line.substr(0, end);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The new descriptor with the old one's ddb lines: each replaces the new line of its key, or
// is added after the new ddb lines.
std::string mergedDescriptor(const std::string& fresh, const std::string& old) {
    std::vector<std::string> lines = linesOf(fresh);
    std::size_t afterDdb = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("ddb.", 0) == 0) {
            afterDdb = i + 1;
        }
    }
    for (const std::string& line : linesOf(old)) {
        const std::string key = keyOf(line);
        if (key.rfind("ddb.", 0) != 0) {
            continue;
        }
        bool replaced = false;
        for (std::string& mine : lines) {
            if (keyOf(mine) == key) {
                mine = line;
                replaced = true;
            }
        }
        if (!replaced) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(afterDdb), line);
            ++afterDdb;
        }
    }
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// A VHD footer's checksum: the ones' complement of the sum of its bytes without the checksum.
void sealFooter(std::string& footer) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < footer.size(); ++i) {
        if (i < kVhdChecksum || i >= kVhdChecksum + 4) {
            sum += static_cast<unsigned char>(footer[i]);
        }
    }
    sum = ~sum;
    for (std::size_t i = 0; i < 4; ++i) {
        footer[kVhdChecksum + i] = static_cast<char>((sum >> (24 - 8 * i)) & 0xFF);
    }
}

}  // namespace

std::string readIdentity(const std::filesystem::path& disk, const std::string& format) {
    const Fd file(::open(disk.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0) {
        return {};
    }
    if (format == "vdi") {
        const std::string uuids = bytesAt(file.fd, kVdiUuids, kVdiUuidBytes);
        return uuids.size() == kVdiUuidBytes ? uuids : std::string();
    }
    if (format == "vpc") {
        const std::string id = bytesAt(file.fd, kVhdUniqueId, kVhdUniqueIdBytes);
        return id.size() == kVhdUniqueIdBytes ? id : std::string();
    }
    if (format == "vmdk") {
        return descriptorOf(file.fd).text;
    }
    return {};
}

bool giveIdentity(const std::filesystem::path& fresh, const std::string& format,
                  const std::string& identity) {
    if (identity.empty()) {
        return true;
    }
    const Fd file(::open(fresh.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (file.fd < 0) {
        return false;
    }
    if (format == "vdi") {
        return writeFullyAt(file.fd, kVdiUuids, identity.data(), identity.size());
    }
    if (format == "vpc") {
        // A dynamic VHD has its footer at its end and a copy of it at its start.
        struct stat st {};
        if (::fstat(file.fd, &st) != 0 || st.st_size < static_cast<off_t>(2 * kVhdFooter)) {
            return false;
        }
        std::string footer = bytesAt(file.fd, 0, kVhdFooter);
        if (footer.size() != kVhdFooter || footer.compare(0, 8, "conectix") != 0) {
            return false;
        }
        footer.replace(kVhdUniqueId, kVhdUniqueIdBytes, identity);
        sealFooter(footer);
        const auto end = static_cast<std::uint64_t>(st.st_size) - kVhdFooter;
        return writeFullyAt(file.fd, 0, footer.data(), footer.size()) &&
               (bytesAt(file.fd, end, 8) != "conectix" ||
                writeFullyAt(file.fd, end, footer.data(), footer.size()));
    }
    if (format == "vmdk") {
        const Descriptor made = descriptorOf(file.fd);
        if (made.room == 0) {
            return false;
        }
        std::string text = mergedDescriptor(made.text, identity);
        if (text.size() > made.room) {
            return false;
        }
        text.resize(made.room, '\0');
        return writeFullyAt(file.fd, made.at, text.data(), text.size());
    }
    return true;
}

}  // namespace platform::posix
