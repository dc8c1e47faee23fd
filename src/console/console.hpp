#pragma once
// The console: the only way the screens reach the user, the files and the machine.
// Console holds the state; the operations are free functions in the headers beside this one.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "console/field_reader.hpp"
#include "platform/files.hpp"
#include "platform/platform.hpp"

namespace console {

using platform::Cell;
using platform::Colour;
using platform::Key;

constexpr int kRows = platform::kRows;
constexpr int kCols = platform::kCols;
constexpr int kScrollBottom = 24;  // rows 1..24 scroll; row 25 never does

// The virtual 80x25 screen with its cursor and colours. Rows and columns are 1-based.
struct Screen {
    std::array<Cell, kRows * kCols> cells{};
    int row = 1;
    int col = 1;  // 81: the row was just filled, the next character goes to the next row
    Colour colour{7, 0};
    bool labelLine = false;  // the function-key label line on row 25
    platform::CursorShape cursor = platform::CursorShape::Hidden;
    bool cleared = false;  // false until the first clear: what the terminal showed stays above

    Cell& at(int r, int c) { return cells[static_cast<std::size_t>((r - 1) * kCols + c - 1)]; }
    const Cell& at(int r, int c) const {
        return cells[static_cast<std::size_t>((r - 1) * kCols + c - 1)];
    }
};

// The nine keys the menu can arm, in arming order.
enum class Trap : std::uint8_t { F1, F2, F3, F4, F10, Up, Left, Right, Down };
constexpr std::array<Trap, 9> kTrapOrder{Trap::F1, Trap::F2,   Trap::F3,    Trap::F4,  Trap::F10,
                                         Trap::Up, Trap::Left, Trap::Right, Trap::Down};

struct KeyState {
    std::deque<Key> typeAhead;     // ordinary keystrokes in arrival order
    std::array<bool, 9> armed{};   // indexed by Trap
    std::array<bool, 9> marked{};  // a pending press of an armed key
    std::deque<Trap> queue;        // marked keys in the order they were marked
};

constexpr std::size_t kTypeAheadCapacity = 4096;

enum class FileMode : std::uint8_t { Closed, Read, Write };

// One of the file numbers 1..3.
struct FileSlot {
    FileMode mode = FileMode::Closed;
    std::string name;  // as the program named it, for nothing but diagnostics
    std::optional<TextReader> reader;
    platform::SafeWriter writer;
};

struct PrinterState {
    bool open = false;
    int column = 0;  // printable characters on the current printer line
};

struct Console {
    explicit Console(platform::Platform& machine) : platform(machine) {}
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    platform::Platform& platform;
    Screen screen;
    KeyState keys;
    std::array<FileSlot, 3> files;
    PrinterState printer;
    // A line for standard error once the terminal is restored (what a switch could not do).
    std::string lastWord;
};

}  // namespace console
