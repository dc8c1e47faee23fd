#pragma once

#include "console/after_action.hpp"
#include "console/console.hpp"
#include "menu/menu_state.hpp"

namespace menu {

// Highlights the selection, arms the nine keys and handles their events one at a time until
// an action comes back (the menu is then built again) or ends the program.
console::AfterAction menuDispatch(console::Console& con, MenuState& menu);
void highlight(console::Console& con, MenuState& menu);
// The slot a move leads to from the given one.
int moveTarget(console::Trap trap, int slot);

}  // namespace menu
