#include "terminal/terminfo_entry.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "terminal/terminfo_names.hpp"

namespace terminal {
namespace {

constexpr int kLegacyMagic = 0432;  // 16-bit numbers
constexpr int kWideMagic = 01036;   // 32-bit numbers

// The predefined names of one kind in name order, as indices into its table, so that a name is
// found by binary search.
template <std::size_t N>
constexpr std::array<std::uint16_t, N> sortedOrder(const std::array<std::string_view, N>& names) {
    std::array<std::uint16_t, N> order{};
    for (std::size_t i = 0; i < N; ++i) {
        order[i] = static_cast<std::uint16_t>(i);
    }
    std::sort(order.begin(), order.end(),
              [&](std::uint16_t a, std::uint16_t b) { return names[a] < names[b]; });
    return order;
}
constexpr auto kFlagOrder = sortedOrder(kFlagNames);
constexpr auto kNumberOrder = sortedOrder(kNumberNames);
constexpr auto kStringOrder = sortedOrder(kStringNames);

// The index of name among the predefined capabilities of a kind; none when it is none of them.
template <std::size_t N>
std::optional<std::size_t> predefinedIndex(const std::array<std::string_view, N>& names,
                                           const std::array<std::uint16_t, N>& order,
                                           std::string_view name) {
    // Names are a few bytes long: compared byte by byte in place, not through memcmp.
    auto less = [](std::string_view a, std::string_view b) {
        const std::size_t common = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < common; ++i) {
            if (a[i] != b[i]) {
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
            }
        }
        return a.size() < b.size();
    };
    const auto* found = std::lower_bound(
        order.begin(), order.end(), name,
        [&](std::uint16_t index, std::string_view wanted) { return less(names[index], wanted); });
    if (found == order.end() || names[*found] != name) {
        return std::nullopt;
    }
    return *found;
}

// Little-endian 16-bit and 32-bit signed integers; the caller has checked the bounds.
int short16(const std::string& bytes, std::size_t at) {
    const auto low = static_cast<unsigned char>(bytes[at]);
    const auto high = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

int long32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return static_cast<std::int32_t>(value);
}

// The NUL-terminated string at offset of a table of size bytes at tableAt; none when the
// offset is absent (-1), cancelled (-2) or past the table, or the string runs off its end.
std::optional<std::string_view> tableString(const std::string& bytes, std::size_t tableAt,
                                            std::size_t size, int offset) {
    if (offset < 0 || static_cast<std::size_t>(offset) >= size) {
        return std::nullopt;
    }
    const std::string_view table(bytes.data() + tableAt, size);
    const std::size_t end = table.find('\0', static_cast<std::size_t>(offset));
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    return table.substr(static_cast<std::size_t>(offset), end - static_cast<std::size_t>(offset));
}

int numberAt(const TerminfoEntry& entry, std::size_t at) {
    const int value = entry.wideNumbers ? long32(entry.bytes, at) : short16(entry.bytes, at);
    return value < 0 ? -1 : value;
}

// The index of name among the extended capabilities of the kind that starts at first and
// has count names.
std::optional<std::size_t> extendedIndex(const TerminfoEntry& entry, std::size_t first,
                                         std::size_t count, std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    // Compared in place (the names are NUL-terminated): an entry names up to a few hundred.
    for (std::size_t i = 0; i < count; ++i) {
        const char* candidate = entry.bytes.data() + entry.extNamesAt[first + i];
        if (candidate[0] == name[0] && std::strncmp(candidate, name.data(), name.size()) == 0 &&
            candidate[name.size()] == '\0') {
            return i;
        }
    }
    return std::nullopt;
}

// Reads the extended section at pos; false when it does not hold together.
bool parseExtended(TerminfoEntry& entry, std::size_t pos) {
    const std::string& bytes = entry.bytes;
    std::array<int, 5> header{};
    for (std::size_t i = 0; i < header.size(); ++i) {
        header[i] = short16(bytes, pos + 2 * i);
        if (header[i] < 0) {
            return false;
        }
    }
    // items counts the strings in the table: the values present and the names. The offsets
    // are one for each string capability, present or not, and one for each name.
    const auto [flags, numbers, strings, items, tableSize] = header;
    const auto named = static_cast<std::size_t>(flags + numbers + strings);
    if (static_cast<std::size_t>(items) > named + static_cast<std::size_t>(strings)) {
        return false;
    }
    pos += 10;
    entry.extFlagCount = static_cast<std::size_t>(flags);
    entry.extFlagsAt = pos;
    pos += entry.extFlagCount;
    pos += pos & 1U;
    entry.extNumberCount = static_cast<std::size_t>(numbers);
    entry.extNumbersAt = pos;
    pos += entry.extNumberCount * (entry.wideNumbers ? 4 : 2);
    entry.extStringCount = static_cast<std::size_t>(strings);
    entry.extStringsAt = pos;
    pos += (entry.extStringCount + named) * 2;
    entry.extTableAt = pos;
    entry.extTableSize = static_cast<std::size_t>(tableSize);
    if (pos + entry.extTableSize > bytes.size()) {
        return false;
    }
    // The names follow the strings' values, which lie end to end in the table.
    std::size_t namesAt = 0;
    for (std::size_t i = 0; i < entry.extStringCount; ++i) {
        const auto value = tableString(bytes, entry.extTableAt, entry.extTableSize,
                                       short16(bytes, entry.extStringsAt + 2 * i));
        if (value) {
            namesAt += value->size() + 1;
        }
    }
    if (namesAt > entry.extTableSize) {
        return false;
    }
    entry.extNamesAt.reserve(named);
    for (std::size_t i = 0; i < named; ++i) {
        const int offset = short16(bytes, entry.extStringsAt + 2 * (entry.extStringCount + i));
        const auto name =
            tableString(bytes, entry.extTableAt + namesAt, entry.extTableSize - namesAt, offset);
        if (!name) {
            return false;
        }
        entry.extNamesAt.push_back(static_cast<std::size_t>(name->data() - bytes.data()));
    }
    return true;
}

}  // namespace

std::optional<TerminfoEntry> parseTerminfo(std::string bytes) {
    TerminfoEntry entry;
    entry.bytes = std::move(bytes);
    const std::string& data = entry.bytes;
    if (data.size() < 12) {
        return std::nullopt;
    }
    const int magic = short16(data, 0);
    if (magic != kLegacyMagic && magic != kWideMagic) {
        return std::nullopt;
    }
    entry.wideNumbers = magic == kWideMagic;
    std::array<int, 5> header{};
    for (std::size_t i = 0; i < header.size(); ++i) {
        header[i] = short16(data, 2 + 2 * i);
        if (header[i] < 0) {
            return std::nullopt;
        }
    }
    const auto [namesSize, flags, numbers, strings, tableSize] = header;
    std::size_t pos = 12;
    entry.namesSize = static_cast<std::size_t>(namesSize);
    pos += entry.namesSize;
    entry.flagCount = static_cast<std::size_t>(flags);
    entry.flagsAt = pos;
    pos += entry.flagCount;
    pos += pos & 1U;  // the numbers start on an even byte
    entry.numberCount = static_cast<std::size_t>(numbers);
    entry.numbersAt = pos;
    pos += entry.numberCount * (entry.wideNumbers ? 4 : 2);
    entry.stringCount = static_cast<std::size_t>(strings);
    entry.stringsAt = pos;
    pos += entry.stringCount * 2;
    entry.tableAt = pos;
    entry.tableSize = static_cast<std::size_t>(tableSize);
    pos += entry.tableSize;
    if (pos > data.size() || entry.namesSize == 0 || data[12 + entry.namesSize - 1] != '\0') {
        return std::nullopt;
    }
    pos += pos & 1U;
    if (pos + 10 <= data.size() && !parseExtended(entry, pos)) {
        return std::nullopt;
    }
    return entry;
}

std::string_view terminfoNames(const TerminfoEntry& entry) {
    return {entry.bytes.data() + 12, entry.namesSize - 1};
}

std::vector<std::string_view> terminfoExtendedNames(const TerminfoEntry& entry) {
    std::vector<std::string_view> names;
    names.reserve(entry.extNamesAt.size());
    for (const std::size_t at : entry.extNamesAt) {
        names.emplace_back(entry.bytes.data() + at);
    }
    return names;
}

bool terminfoFlag(const TerminfoEntry& entry, std::string_view name) {
    if (const auto index = predefinedIndex(kFlagNames, kFlagOrder, name)) {
        return *index < entry.flagCount && entry.bytes[entry.flagsAt + *index] == 1;
    }
    if (const auto index = extendedIndex(entry, 0, entry.extFlagCount, name)) {
        return entry.bytes[entry.extFlagsAt + *index] == 1;
    }
    return false;
}

int terminfoNumber(const TerminfoEntry& entry, std::string_view name) {
    const std::size_t width = entry.wideNumbers ? 4 : 2;
    if (const auto index = predefinedIndex(kNumberNames, kNumberOrder, name)) {
        return *index < entry.numberCount ? numberAt(entry, entry.numbersAt + *index * width) : -1;
    }
    if (const auto index = extendedIndex(entry, entry.extFlagCount, entry.extNumberCount, name)) {
        return numberAt(entry, entry.extNumbersAt + *index * width);
    }
    return -1;
}

std::optional<std::string_view> terminfoString(const TerminfoEntry& entry, std::string_view name) {
    if (const auto index = predefinedIndex(kStringNames, kStringOrder, name)) {
        if (*index >= entry.stringCount) {
            return std::nullopt;
        }
        return tableString(entry.bytes, entry.tableAt, entry.tableSize,
                           short16(entry.bytes, entry.stringsAt + 2 * *index));
    }
    if (const auto index = extendedIndex(entry, entry.extFlagCount + entry.extNumberCount,
                                         entry.extStringCount, name)) {
        return tableString(entry.bytes, entry.extTableAt, entry.extTableSize,
                           short16(entry.bytes, entry.extStringsAt + 2 * *index));
    }
    return std::nullopt;
}

}  // namespace terminal
