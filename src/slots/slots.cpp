/*
 * Builds the numbered file names of a slot and gives its ordinal word. Slots count from 1, and the
 * range is checked only by assert, which a build with NDEBUG drops, so callers must keep to it.
 */
#include "slots/slots.hpp"

#include <array>
#include <cassert>
#include <cstdio>

namespace slots {
namespace {

// The ninth is spelled "nineth": the word the prompts have always shown.
constexpr std::array<std::string_view, kSlotCount> kOrdinalWords{
    "first",     "second",    "third",       "fourth",     "fifth",      "sixth",      "seventh",
    "eighth",    "nineth",    "tenth",       "eleventh",   "twelfth",    "thirteenth", "fourteenth",
    "fifteenth", "sixteenth", "seventeenth", "eighteenth", "nineteenth", "twentieth",
};

std::string slotFileName(std::string_view stem, int slot) {
    assert(slot >= 1 && slot <= kSlotCount);
    // Slot 7 gives ".007": with the terminator, five of the eight characters.
    char number[8];
    std::snprintf(number, sizeof number, ".%03d", slot);
    return std::string(stem) + number;
}

}  // namespace

std::string configFileName(int slot) {
    return slotFileName("syscfg", slot);
}

std::string batchFileName(int slot) {
    return slotFileName("sysexec", slot);
}

std::string dosboxConfName(int slot) {
    return slotFileName("dosbox", slot) + ".conf";
}

std::string qemuArgsName(int slot) {
    return slotFileName("qemu", slot) + ".args";
}

std::string_view ordinalWord(int slot) {
    assert(slot >= 1 && slot <= kSlotCount);
    // The view points into a constant table, so it stays valid while the program runs.
    return kOrdinalWords[static_cast<std::size_t>(slot - 1)];
}

}  // namespace slots
