#include "platform/posix/equipment.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform::posix {
namespace {

namespace fs = std::filesystem;

constexpr std::int16_t kUnknownMemoryKb = 640;
constexpr std::uint64_t kConventionalTop = 0xA0000;  // the display memory begins here on a PC
constexpr std::uint64_t kMaxMemoryKb = 32767;

// Small text files of /proc and /sys; nothing when the file cannot be read.
std::optional<std::string> readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        return std::nullopt;
    }
    return text.str();
}

std::vector<std::string> entryNames(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    return names;
}

bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The number after a prefix in names such as "lp0" or "ttyS3".
std::optional<int> indexAfter(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix) || !allDigits(name.substr(prefix.size()))) {
        return std::nullopt;
    }
    int value = 0;
    const std::string_view digits = name.substr(prefix.size());
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

std::int16_t clampTo(long long value, long long low, long long high) {
    return static_cast<std::int16_t>(std::clamp(value, low, high));
}

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

std::optional<std::uint64_t> parseHex(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// The first "System RAM" range of the memory map. On a PC it lies below 640 KiB and the
// conventional memory is what it reaches up to, counted from address 0 as the firmware counts
// it (the first page, which the kernel keeps for itself, is RAM too). A machine whose RAM
// starts higher shows the size of its first range. Readers other than root see every address
// as 0; then, as when there is no map, 640 is shown.
std::int16_t conventionalMemory(const fs::path& root) {
    const auto map = readText(root / "proc/iomem");
    if (!map) {
        return kUnknownMemoryKb;
    }
    std::istringstream lines(*map);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == ' ') {
            continue;  // indented lines are parts of a range
        }
        const auto colon = line.find(" : ");
        if (colon == std::string::npos ||
            trim(std::string_view(line).substr(colon + 3)) != "System RAM") {
            continue;
        }
        const std::string_view range = trim(std::string_view(line).substr(0, colon));
        const auto dash = range.find('-');
        if (dash == std::string_view::npos) {
            continue;
        }
        const auto start = parseHex(range.substr(0, dash));
        const auto last = parseHex(range.substr(dash + 1));
        if (!start || !last || *last < *start || *last == 0) {
            return kUnknownMemoryKb;
        }
        const std::uint64_t kb = *start < kConventionalTop
                                     ? std::min(*last + 1, kConventionalTop) / 1024
                                     : (*last - *start + 1) / 1024;
        if (kb == 0) {
            return kUnknownMemoryKb;
        }
        return static_cast<std::int16_t>(std::min(kb, kMaxMemoryKb));
    }
    return kUnknownMemoryKb;
}

bool fileSays(const fs::path& path, std::string_view value) {
    const auto text = readText(path);
    return text && trim(*text) == value;
}

std::int16_t diskettes(const fs::path& root) {
    long long count = 0;
    for (const std::string& name : entryNames(root / "sys/block")) {
        count += indexAfter(name, "fd").has_value() ? 1 : 0;
    }
    return clampTo(count, 1, 4);
}

// Fixed disks: whole disks of the usual drivers, not their partitions, not removable media
// (sticks, card readers), and neither loop, RAM, compressed-RAM, mapper nor optical devices.
std::int16_t hardDisks(const fs::path& root) {
    constexpr std::string_view kDiskPrefixes[] = {"sd", "hd", "vd", "xvd", "nvme", "mmcblk"};
    long long count = 0;
    for (const std::string& name : entryNames(root / "sys/block")) {
        const bool diskName = std::any_of(
            std::begin(kDiskPrefixes), std::end(kDiskPrefixes),
            [&](std::string_view p) { return name.starts_with(p) && name.size() > p.size(); });
        if (!diskName || name.find("boot") != std::string::npos ||
            name.find("rpmb") != std::string::npos) {
            continue;  // eMMC boot and replay-protected areas are parts of one disk
        }
        const fs::path dir = root / "sys/block" / name;
        std::error_code error;
        if (fs::exists(dir / "partition", error) || fileSays(dir / "removable", "1")) {
            continue;
        }
        ++count;
    }
    return clampTo(count, 0, 255);
}

// Printer ports lpN, as the printer driver or the device directory knows them.
std::int16_t parallelPorts(const fs::path& root) {
    std::set<int> ports;
    for (const fs::path& dir : {root / "sys/class/printer", root / "dev"}) {
        for (const std::string& name : entryNames(dir)) {
            if (const auto n = indexAfter(name, "lp")) {
                ports.insert(*n);
            }
        }
    }
    return clampTo(static_cast<long long>(ports.size()), 0, 3);
}

// Serial ports with a UART behind them. The serial driver's table names each port's UART
// ("uart:unknown" for a port without one); where it cannot be read (it is root's alone),
// each ttyS port's type in sysfs tells the same, 0 standing for no UART.
std::int16_t serialPorts(const fs::path& root) {
    long long count = 0;
    if (const auto table = readText(root / "proc/tty/driver/serial")) {
        std::istringstream lines(*table);
        for (std::string line; std::getline(lines, line);) {
            const auto at = line.find(" uart:");
            if (at == std::string::npos) {
                continue;
            }
            const std::string_view uart = std::string_view(line).substr(at + 6);
            count += uart.substr(0, uart.find(' ')) != "unknown" ? 1 : 0;
        }
        return clampTo(count, 0, 7);
    }
    for (const std::string& name : entryNames(root / "sys/class/tty")) {
        if (!indexAfter(name, "ttyS")) {
            continue;
        }
        const auto type = readText(root / "sys/class/tty" / name / "type");
        const std::string_view value = type ? trim(*type) : std::string_view{};
        count += allDigits(value) && value.find_first_not_of('0') != std::string_view::npos ? 1 : 0;
    }
    return clampTo(count, 0, 7);
}

std::int16_t gamePorts(const fs::path& root) {
    for (const std::string& name : entryNames(root / "dev/input")) {
        if (indexAfter(name, "js")) {
            return 1;
        }
    }
    return 0;
}

}  // namespace

EquipmentInfo readEquipment(const EquipmentSources& sources) {
    EquipmentInfo info;
    info.memoryKb = conventionalMemory(sources.root);
    info.diskettes = diskettes(sources.root);
    info.hardDisks = hardDisks(sources.root);
    info.parallelPorts = parallelPorts(sources.root);
    info.serialPorts = serialPorts(sources.root);
    info.gamePorts = gamePorts(sources.root);
    info.monochrome = !sources.terminalHasColour;
    return info;
}

}  // namespace platform::posix
