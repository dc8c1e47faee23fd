#pragma once

#include "menu/menu_state.hpp"

namespace console {
struct Console;
}  // namespace console

namespace menu {

// Reads "bootmenu.da$" field by field into the entries, the first field into slot 1. Fields
// after the twentieth are read and not used; entries the file does not reach keep their text.
// A line feed alone ends a line as carriage return and line feed do (a file from an editor
// that writes line feeds alone); F3 and --describe write it back with both.
void readMenuFile(console::Console& con, MenuState& menu);

}  // namespace menu
