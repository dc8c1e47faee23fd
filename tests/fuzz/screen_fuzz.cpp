// Arbitrary text printed anywhere on the screen: the cursor stays on the screen, row 25 is
// only ever changed by printing on it, nothing fails, and the screen, cursor and bells are
// the same as when the text is laid out cell by cell.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/console.hpp"
#include "console/screen.hpp"
#include "platform/fake/fake_platform.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    platform::FakePlatform machine;
    console::Console con(machine);
    const int row = 1 + data[0] % 25;
    const int col = 1 + data[1] % 80;
    const bool lineEnd = (data[2] & 1) != 0;
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
    console::locate(con, 25, 1);
    console::print(con, "row 25");
    console::locate(con, row, col);
    if (data[2] & 2) {
        console::putText(con, text);
    } else {
        console::print(con, text, lineEnd ? console::End::Line : console::End::Stay);
    }
    platform::FakePlatform plainMachine;
    console::Console plain(plainMachine);
    console::locate(plain, 25, 1);
    console::print(plain, "row 25");
    console::locate(plain, row, col);
    if (!(data[2] & 2) && col != 1 && text.size() > static_cast<std::size_t>(81 - col)) {
        console::lineEnd(plain);  // the fit rule
    }
    console::putTextCellByCell(plain, text);
    if (!(data[2] & 2) && lineEnd) {
        console::lineEnd(plain);
    }
    if (plain.screen.cells != con.screen.cells || plain.screen.row != con.screen.row ||
        plain.screen.col != con.screen.col || plainMachine.bells != machine.bells) {
        std::abort();
    }
    const auto& s = con.screen;
    if (s.row < 1 || s.row > 25 || s.col < 1 || s.col > 81) {
        std::abort();
    }
    // Printing that started above row 25 never reaches it: row 25 does not scroll.
    if (row < 25 && s.at(25, 1).ch != 'r') {
        std::abort();
    }
    return 0;
}
