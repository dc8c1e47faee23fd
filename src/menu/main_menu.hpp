#pragma once

#include "console/colours.hpp"
#include "menu/menu_state.hpp"
#include "platform/platform.hpp"

namespace console {
struct Console;
}  // namespace console

namespace menu {

constexpr platform::Colour kNormalEntry{console::colour::kLightCyan, console::colour::kBlue};
constexpr platform::Colour kHighlightEntry{console::colour::kWhite + console::colour::kBlink,
                                           console::colour::kBlue};

// Reads the menu file and draws the whole menu with every entry in normal colours.
void buildMainMenu(console::Console& con, MenuState& menu);
// Draws one slot's row in the given colours: number, ") ", centring blanks, description.
void drawMenuEntry(console::Console& con, const MenuState& menu, int slot, platform::Colour colour);

}  // namespace menu
