#pragma once
// The twenty configuration slots: their file names and the words that name them.

#include <cstdint>
#include <string>
#include <string_view>

namespace slots {

constexpr int kSlotCount = 20;

// The menu file: one description per slot, one field each, in slot order.
constexpr std::string_view kMenuFileName = "bootmenu.da$";

// "syscfg.007" for slot 7.
std::string configFileName(int slot);
// "sysexec.007" for slot 7.
std::string batchFileName(int slot);
// The emulators' own settings for slot 7, which their restart programs add when they are
// there: "dosbox.007.conf" (DOSBox's -conf) and "qemu.007.args" (QEMU's options, one a line).
std::string dosboxConfName(int slot);
std::string qemuArgsName(int slot);
// "first" .. "twentieth".
std::string_view ordinalWord(int slot);

}  // namespace slots
