/*
 * Checks the reader of compiled terminfo entries against byte strings assembled in memory, so
 * nothing here depends on an installed database. A description of an entry is turned into bytes by
 * build(), and probe() supplies the small entry the tests start from. The tests change either the
 * description before building or the bytes afterwards, then parse the result and look capabilities
 * up by name. The refusal test patches fixed byte positions, so it must stay in step with the
 * layout build() writes.
 */
#include "terminal/terminfo_entry.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using terminal::parseTerminfo;
using terminal::terminfoFlag;
using terminal::terminfoNumber;
using terminal::terminfoString;

// A compiled entry written as term(5) lays it out: the predefined flags, numbers and string
// offsets by index (absent: -1, cancelled: -2), then, where given, the extended ones by name.
struct Built {
    // Picks the magic number and the width of a number, four bytes instead of two; counts and
    // string offsets stay 16 bits either way.
    bool wide = false;
    std::string names = "probe|a probe terminal";
    std::vector<int> flags;
    std::vector<int> numbers;
    std::vector<std::optional<std::string>> strings;  // none: the offset given in cancel
    std::vector<std::pair<std::string, int>> extFlags;
    std::vector<std::pair<std::string, int>> extNumbers;
    std::vector<std::pair<std::string, std::optional<std::string>>> extStrings;
    bool extended = false;
};

// Writes the low byte first, whatever the host's byte order. The cast wraps negatives, so -1
// becomes ff ff and -2 becomes fe ff, while 256 becomes 00 01.
void put16(std::string& out, int value) {
    const auto bits = static_cast<std::uint16_t>(value);
    out += static_cast<char>(bits & 0xff);
    out += static_cast<char>(bits >> 8);
}

// A wide number takes four bytes, low byte first: 1 << 24 comes out as 00 00 00 01. In two bytes
// the same value would be cut to 0.
void putNumber(std::string& out, bool wide, int value) {
    if (!wide) {
        put16(out, value);
        return;
    }
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((bits >> shift) & 0xff);
    }
}

// Evenness is counted from the start of the entry, so this has to run on the whole output, not on
// a section built apart.
void pad(std::string& out) {
    if (out.size() % 2 != 0) {
        out += '\0';
    }
}

// The string table is collected first because the header states its size and the offsets point
// into it. Only then are the parts written in file order.
std::string build(const Built& b) {
    std::string table;
    std::vector<int> offsets;
    for (const auto& s : b.strings) {
        // An offset is the table's size before the string is added. For probe() that gives bel 0,
        // cr 2, csr 4, clear 5 and cup 13; the empty csr still takes one byte for its NUL.
        offsets.push_back(s ? static_cast<int>(table.size()) : -2);
        if (s) {
            table += *s + '\0';
        }
    }
    std::string out;
    put16(out, b.wide ? 01036 : 0432);
    put16(out, static_cast<int>(b.names.size() + 1));
    put16(out, static_cast<int>(b.flags.size()));
    put16(out, static_cast<int>(b.numbers.size()));
    put16(out, static_cast<int>(b.strings.size()));
    put16(out, static_cast<int>(table.size()));
    out += b.names + '\0';
    for (int flag : b.flags) {
        out += static_cast<char>(flag);
    }
    pad(out);
    for (int number : b.numbers) {
        putNumber(out, b.wide, number);
    }
    for (int offset : offsets) {
        put16(out, offset);
    }
    out += table;
    if (!b.extended) {
        return out;
    }
    // The extended header must start on an even position too. The filler byte after an odd table
    // is not part of the table size stated above.
    pad(out);
    std::string values;
    std::vector<int> valueOffsets;
    int present = 0;
    for (const auto& [name, s] : b.extStrings) {
        // A missing extended string is written as -1, where a missing predefined one is -2. Its
        // name is still listed.
        valueOffsets.push_back(s ? static_cast<int>(values.size()) : -1);
        if (s) {
            values += *s + '\0';
            ++present;
        }
    }
    std::string names;
    std::vector<int> nameOffsets;
    auto addName = [&](const std::string& name) {
        // Counted from the first name, although the names are stored behind the values. Names
        // carry no type, so they must be added in the order of the values: flags, numbers,
        // strings.
        nameOffsets.push_back(static_cast<int>(names.size()));
        names += name + '\0';
    };
    for (const auto& row : b.extFlags) {
        addName(row.first);
    }
    for (const auto& row : b.extNumbers) {
        addName(row.first);
    }
    for (const auto& row : b.extStrings) {
        addName(row.first);
    }
    put16(out, static_cast<int>(b.extFlags.size()));
    put16(out, static_cast<int>(b.extNumbers.size()));
    put16(out, static_cast<int>(b.extStrings.size()));
    // Counts every string in the extended table, values and names: the test with 2 values and 8
    // names states 10.
    put16(out, present + static_cast<int>(nameOffsets.size()));
    put16(out, static_cast<int>(values.size() + names.size()));
    for (const auto& row : b.extFlags) {
        out += static_cast<char>(row.second);
    }
    pad(out);
    for (const auto& row : b.extNumbers) {
        putNumber(out, b.wide, row.second);
    }
    for (int offset : valueOffsets) {
        put16(out, offset);
    }
    for (int offset : nameOffsets) {
        put16(out, offset);
    }
    return out + values + names;
}

// bw am xsb xhp xenl (flags 0-4), cols it lines lm xmc pb vt wsl nlab lh lw ma wnum colors
// (numbers 0-13), cbt bel cr csr tbc clear el ed hpa cmdch cup (strings 0-10).
Built probe() {
    Built b;
    // The 12-byte header, 23 bytes of names and 5 flags end at byte 40, so the numbers follow
    // without padding.
    b.flags = {0, 1, 0, -2, 1};
    b.numbers = {80, -1, 24, -2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 256};
    b.strings = {std::nullopt,
                 "\a",
                 "\r",
                 "",
                 std::nullopt,
                 "\x1b[H\x1b[2J",
                 std::nullopt,
                 std::nullopt,
                 std::nullopt,
                 std::nullopt,
                 "\x1b[%i%p1%d;%p2%dH$<5>"};
    return b;
}

TEST(TerminfoEntry, PredefinedCapabilitiesInBothFormats) {
    for (const bool wide : {false, true}) {
        Built b = probe();
        b.wide = wide;
        if (wide) {
            b.numbers[13] = 1 << 24;  // a number only the wide format holds
        }
        const auto entry = parseTerminfo(build(b));
        ASSERT_TRUE(entry) << wide;
        EXPECT_EQ(terminal::terminfoNames(*entry), "probe|a probe terminal");
        EXPECT_TRUE(terminfoFlag(*entry, "am"));
        EXPECT_TRUE(terminfoFlag(*entry, "xenl"));
        EXPECT_FALSE(terminfoFlag(*entry, "bw"));
        EXPECT_FALSE(terminfoFlag(*entry, "xhp")) << "cancelled";
        EXPECT_FALSE(terminfoFlag(*entry, "bce")) << "past the entry's flags";
        EXPECT_EQ(terminfoNumber(*entry, "cols"), 80);
        // An absent number and a cancelled one both read as -1, so a caller cannot tell them
        // apart.
        EXPECT_EQ(terminfoNumber(*entry, "it"), -1);
        EXPECT_EQ(terminfoNumber(*entry, "lm"), -1) << "cancelled";
        EXPECT_EQ(terminfoNumber(*entry, "colors"), wide ? 1 << 24 : 256);
        EXPECT_EQ(terminfoNumber(*entry, "pairs"), -1) << "past the entry's numbers";
        EXPECT_EQ(terminfoString(*entry, "bel"), "\a");
        EXPECT_EQ(terminfoString(*entry, "csr"), "") << "present and empty";
        EXPECT_EQ(terminfoString(*entry, "cup"), "\x1b[%i%p1%d;%p2%dH$<5>");
        EXPECT_EQ(terminfoString(*entry, "cbt"), std::nullopt) << "cancelled";
        EXPECT_EQ(terminfoString(*entry, "el"), std::nullopt);
        EXPECT_EQ(terminfoString(*entry, "smkx"), std::nullopt) << "past the entry's strings";
        EXPECT_EQ(terminfoString(*entry, "Ss"), std::nullopt) << "no extended section";
        EXPECT_EQ(terminfoString(*entry, "no-such"), std::nullopt);
        EXPECT_FALSE(terminfoFlag(*entry, "cup")) << "a string is no flag";
    }
}

TEST(TerminfoEntry, ExtendedCapabilitiesByName) {
    for (const bool wide : {false, true}) {
        Built b = probe();
        b.wide = wide;
        b.extended = true;
        b.extFlags = {{"AX", 1}, {"XT", 0}, {"Su", 1}};  // an odd count: the numbers are padded
        b.extNumbers = {{"RGB", 8}, {"U8", -2}};
        b.extStrings = {{"Ss", "\x1b[%p1%d q"}, {"Se", std::nullopt}, {"kLFT5", "\x1b[1;5D"}};
        const auto entry = parseTerminfo(build(b));
        ASSERT_TRUE(entry) << wide;
        // U8 is cancelled and Se has no value, yet both names are listed.
        EXPECT_EQ(
            terminal::terminfoExtendedNames(*entry),
            (std::vector<std::string_view>{"AX", "XT", "Su", "RGB", "U8", "Ss", "Se", "kLFT5"}));
        EXPECT_TRUE(terminfoFlag(*entry, "AX"));
        EXPECT_FALSE(terminfoFlag(*entry, "XT"));
        EXPECT_TRUE(terminfoFlag(*entry, "Su"));
        EXPECT_EQ(terminfoNumber(*entry, "RGB"), 8);
        EXPECT_EQ(terminfoNumber(*entry, "U8"), -1);
        EXPECT_EQ(terminfoString(*entry, "Ss"), "\x1b[%p1%d q");
        EXPECT_EQ(terminfoString(*entry, "Se"), std::nullopt);
        EXPECT_EQ(terminfoString(*entry, "kLFT5"), "\x1b[1;5D");
        EXPECT_FALSE(terminfoFlag(*entry, "Ss")) << "a string is no flag";
        EXPECT_EQ(terminfoString(*entry, "AX"), std::nullopt) << "a flag is no string";
        EXPECT_EQ(terminfoString(*entry, "cup"), "\x1b[%i%p1%d;%p2%dH$<5>");
    }
}

// Bytes that are no entry, or whose parts run past their end, are refused whole: a reader
// that took them would read beyond the file.
TEST(TerminfoEntry, RefusesWhatDoesNotHoldTogether) {
    Built extended = probe();
    extended.extended = true;
    extended.extStrings = {{"Ss", "\x1b[%p1%d q"}};
    const std::string good = build(probe());
    const std::string goodExtended = build(extended);
    // Both undamaged entries must parse first; otherwise the refusals below might come from a
    // mistake in build() and not from the damage.
    ASSERT_TRUE(parseTerminfo(good));
    ASSERT_TRUE(parseTerminfo(goodExtended));

    // Takes the bytes by value, so the good entry stays intact for the next case.
    auto withShort = [](std::string bytes, std::size_t at, int value) {
        bytes[at] = static_cast<char>(value & 0xff);
        bytes[at + 1] = static_cast<char>((value >> 8) & 0xff);
        return bytes;
    };
    const std::vector<std::pair<const char*, std::string>> cases{
        {"empty", ""},
        {"a header alone, cut short", good.substr(0, 11)},
        {"another magic number", withShort(good, 0, 0x1234)},
        {"a negative count", withShort(good, 4, -1)},
        {"the string table cut short", good.substr(0, good.size() - 1)},
        {"the names without their NUL", withShort(good, 2, 5)},
        {"no names", withShort(good, 2, 0)},
        {"the extended table cut short", goodExtended.substr(0, goodExtended.size() - 1)},
        {"an extended count negative",
         withShort(goodExtended, good.size() + (good.size() & 1U), -3)},
    };
    for (const auto& [what, bytes] : cases) {
        EXPECT_FALSE(parseTerminfo(bytes)) << what;
    }
    // A string offset past the table is an absent string, as the library reads it.
    const auto tableSize = static_cast<unsigned char>(good[10]) |
                           static_cast<std::size_t>(static_cast<unsigned char>(good[11])) << 8;
    // Counts back from the end, which works because this entry has no extended section: 124 bytes
    // less a table of 34 and 11 offsets of 2 bytes gives 68, where cbt's offset lies, and 2 more
    // reach bel's. The 1000 written there is past the 34-byte table.
    const std::size_t belAt = good.size() - tableSize - probe().strings.size() * 2 + 2;
    const auto entry = parseTerminfo(withShort(good, belAt, 1000));
    ASSERT_TRUE(entry);
    EXPECT_EQ(terminfoString(*entry, "bel"), std::nullopt);
    EXPECT_EQ(terminfoString(*entry, "cr"), "\r");
}

}  // namespace
