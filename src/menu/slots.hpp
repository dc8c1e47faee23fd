#pragma once
// The twenty configuration slots: their file names and the words that name them.

#include <cstdint>
#include <string>
#include <string_view>

namespace menu {

constexpr int kSlotCount = 20;

// "syscfg.007" for slot 7.
std::string configFileName(int slot);
// "sysexec.007" for slot 7.
std::string batchFileName(int slot);
// "first" .. "twentieth".
std::string_view ordinalWord(int slot);

}  // namespace menu
