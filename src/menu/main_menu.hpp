#pragma once

#include "platform/platform.hpp"
#include "menu/menu_state.hpp"

namespace console {
struct Console;
}  // namespace console

namespace menu {

constexpr platform::Colour kNormalEntry{11, 1};
constexpr platform::Colour kHighlightEntry{31, 1};

// Reads the menu file and draws the whole menu with every entry in normal colours.
void buildMainMenu(console::Console& con, MenuState& menu);
// Draws one slot's row in the given colours: number, ") ", centring blanks, description.
void drawMenuEntry(console::Console& con, const MenuState& menu, int slot, platform::Colour colour);

}  // namespace menu
