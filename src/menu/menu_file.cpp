#include "menu/menu_file.hpp"

#include "console/text_file.hpp"

namespace menu {

void readMenuFile(console::Console& con, MenuState& menu) {
    console::openRead(con, kMenuFileName, 1);
    for (std::size_t n = 1; !console::atEnd(con, 1); ++n) {
        std::string field = console::readField(con, 1);
        if (n <= kSlotCount) {
            menu.entries[n] = std::move(field);
        }
    }
    console::closeFiles(con, {1});
}

}  // namespace menu
