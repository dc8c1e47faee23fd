#pragma once
// A compiled terminfo entry read from its bytes (term(5)): the legacy format (16-bit numbers)
// and the extended-number one (32-bit), each with the extended capabilities the entry names
// itself. No I/O here: the platform finds the entry's file and reads it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace terminal {

// Where each part of the entry lies in its bytes, which the entry keeps: offsets into them,
// so that the entry can be copied and moved.
struct TerminfoEntry {
    std::string bytes;
    std::size_t namesSize = 0;  // the entry's names at offset 12, '|' between them
    bool wideNumbers = false;
    // The predefined capabilities: a count and the offset of the first value of each kind.
    std::size_t flagCount = 0, flagsAt = 0;
    std::size_t numberCount = 0, numbersAt = 0;
    std::size_t stringCount = 0, stringsAt = 0;  // the strings' offsets into the table
    std::size_t tableAt = 0, tableSize = 0;      // the string table
    // The extended capabilities, named in the order flags, numbers, strings.
    std::size_t extFlagCount = 0, extFlagsAt = 0;
    std::size_t extNumberCount = 0, extNumbersAt = 0;
    std::size_t extStringCount = 0, extStringsAt = 0;
    std::size_t extTableAt = 0, extTableSize = 0;
    std::vector<std::size_t> extNamesAt;  // each name's offset, NUL-terminated
};

// The entry in bytes; none when they are no compiled entry or do not hold together.
std::optional<TerminfoEntry> parseTerminfo(std::string bytes);

// The entry's names, '|' between them (the first is the one TERM gives).
std::string_view terminfoNames(const TerminfoEntry& entry);
// The names of its extended capabilities: the flags, the numbers, then the strings.
std::vector<std::string_view> terminfoExtendedNames(const TerminfoEntry& entry);

// A boolean capability by short name: false where the entry lacks or cancels it.
bool terminfoFlag(const TerminfoEntry& entry, std::string_view name);
// A number capability: -1 where the entry lacks or cancels it.
int terminfoNumber(const TerminfoEntry& entry, std::string_view name);
// A string capability as the entry stores it (padding and all); none where it lacks or
// cancels it.
std::optional<std::string_view> terminfoString(const TerminfoEntry& entry, std::string_view name);

}  // namespace terminal
