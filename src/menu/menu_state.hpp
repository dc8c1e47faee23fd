#pragma once
// What the boot menu keeps for the whole run.

#include <array>
#include <string>

#include "slots/slots.hpp"

namespace menu {

struct MenuState {
    std::array<std::string, slots::kSlotCount + 1> entries;  // MenuEntries, indexed 1..20
    int selected = 1;                                        // SelectedSlot
    int openOn = 1;       // the slot selected each time the menu is built: 1, or the one in force
    int highlighted = 0;  // HighlightedSlot: 0 before the first highlight
};

}  // namespace menu
