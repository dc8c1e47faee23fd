/*
 * Draws a one-screen summary of the machine's equipment, plays a short animation over it and waits
 * for a key. The figures are read once, before the screen is cleared; the lines then stand on even
 * rows from 4 to 16, and the hard disk, printer, serial and game lines give way to a message when
 * their count is zero. The helpers share the console's current colours and cursor: label colours
 * have to be in force again before the next label, and the last line printed decides where a
 * message lands.
 */
#include "info/equipment.hpp"

#include <cstdint>
#include <string_view>

#include "console/console.hpp"
#include "console/keyboard.hpp"
#include "console/machine_requests.hpp"
#include "console/screen.hpp"
#include "info/crawling_word.hpp"

namespace info {
namespace {

using console::Console;
using console::End;

constexpr int kBackground = 1;
constexpr int kLabelColour = 7;   // light grey
constexpr int kValueColour = 14;  // yellow
constexpr int kLabelCol = 15;     // every label is 35 characters, so values start at column 50

constexpr std::string_view kMemoryLabel = "System memory......................";
constexpr std::string_view kDisketteLabel = "Floppy disk drives.................";
constexpr std::string_view kHardDiskLabel = "Hard disk drives...................";
constexpr std::string_view kParallelLabel = "Parallel printer ports.............";
constexpr std::string_view kSerialLabel = "RS-232C serial ports...............";
constexpr std::string_view kGameLabel = "Game or joy stick ports............";
constexpr std::string_view kVideoLabel = "Video type.........................";

void labelColours(Console& con) {
    console::setColours(con, kLabelColour, kBackground);
}
void valueColours(Console& con) {
    console::setColours(con, kValueColour, kBackground);
}

void showLabel(Console& con, int row, std::string_view label) {
    console::locate(con, row, kLabelCol);
    console::print(con, label);
}

// Leaves the label colours in force, which the next showLabel relies on because it sets none
// itself.
void showCount(Console& con, int row, std::string_view label, std::int16_t count) {
    showLabel(con, row, label);
    valueColours(con);
    console::printNumber(con, count, End::Line);
    labelColours(con);
}

// A missing piece of equipment is told where the cursor stands: column 1 of the row below
// the last line printed.
void showMissing(Console& con, std::string_view text) {
    console::print(con, text, End::Line);
}

}  // namespace

void showEquipment(Console& con) {
    const platform::EquipmentInfo info = console::equipment(con);
    labelColours(con);
    console::clearScreen(con);

    showLabel(con, 4, kMemoryLabel);
    valueColours(con);
    console::printUsing(con, "#####k ram", info.memoryKb);
    console::lineEnd(con);
    labelColours(con);

    showCount(con, 6, kDisketteLabel, info.diskettes);

    if (info.hardDisks != 0) {
        showCount(con, 8, kHardDiskLabel, info.hardDisks);
    } else {
        // With no hard disk the message lands on row 7, right below the diskette line on row 6; a
        // missing printer port after it then goes to row 8.
        showMissing(con, "no hard disk");
    }
    labelColours(con);

    // Unlike the others, "no printer ports" is shown in the value's colour.
    if (info.parallelPorts != 0) {
        showLabel(con, 10, kParallelLabel);
    }
    valueColours(con);
    if (info.parallelPorts < 1) {
        showMissing(con, "no printer ports");
    } else {
        console::printNumber(con, info.parallelPorts, End::Line);
    }
    labelColours(con);

    if (info.serialPorts != 0) {
        showCount(con, 12, kSerialLabel, info.serialPorts);
    }
    if (info.serialPorts < 1) {
        showMissing(con, "no serial port");
    }
    labelColours(con);

    if (info.gamePorts != 0) {
        showCount(con, 14, kGameLabel, info.gamePorts);
    } else {
        showMissing(con, "no game port");
    }
    labelColours(con);

    showLabel(con, 16, kVideoLabel);
    valueColours(con);
    console::print(con, info.monochrome ? " monochrome" : " color graphics", End::Line);
    labelColours(con);

    // Comes after the last line because it draws over the summary; its 100 steps of 20 ms hold the
    // key wait back for about two seconds.
    crawlingWord(con);
    console::keyPause(con);
}

}  // namespace info
