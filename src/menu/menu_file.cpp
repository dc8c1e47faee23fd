#include "menu/menu_file.hpp"

#include "console/text_file.hpp"

namespace menu {

void readMenuFile(console::Console& con, MenuState& menu) {
    console::openReadLines(con, slots::kMenuFileName, 1);
    for (std::size_t n = 1; !console::atEnd(con, 1); ++n) {
        // Fields after the last slot's are read to the end of the file but not kept.
        if (n <= slots::kSlotCount) {
            menu.entries[n] = console::readField(con, 1);
        } else {
            console::skipField(con, 1);
        }
    }
    console::closeFiles(con, {1});
}

}  // namespace menu
