#pragma once
// The text screen: colours, cursor, printing with the line, wrap and scroll rules.

#include <cstdint>
#include <string_view>

#include "console/call_site.hpp"
#include "platform/platform.hpp"

namespace console {

struct Console;

enum class End : bool { Stay = false, Line = true };

void setColours(Console& con, int fg, int bg);
// All 25 rows become blanks in the current colours; cursor to row 1, column 1.
void clearScreen(Console& con);
// Rows 1..25, columns 1..80; anything else fails with "Illegal function call".
void locate(Console& con, int row, int col, CallSite where = CallSite::here());
// Prints a text item: the fit rule, then character by character, then a line end if asked.
void print(Console& con, std::string_view text, End end = End::Stay);
// Prints characters at the cursor as a program's console output does: no fit rule, a carriage
// return ends the line, a line feed does nothing of its own.
void putText(Console& con, std::string_view text);
// The same as putText, laid out one cell at a time: the plain form the faster printing above
// is checked and measured against.
void putTextCellByCell(Console& con, std::string_view text);
// A line end alone.
void lineEnd(Console& con);
// A 16-bit number in item form: sign place, digits, one blank.
void printNumber(Console& con, std::int16_t n, End end = End::Stay);
// A number through a template: "#" positions right-aligned, other characters after it.
void printUsing(Console& con, std::string_view pattern, int n);
// Column 40 - length / 2, rounded half to even (may be below 1).
int centreColumn(std::size_t length);
void centreLine(Console& con, int row, std::string_view text, End end,
                CallSite where = CallSite::here());
// Shows or hides the function-key label line on row 25.
void setLabelLine(Console& con, bool shown);
void setCursor(Console& con, platform::CursorShape shape);
// Sends the screen to the terminal (only what changed goes out).
void present(Console& con);
// What the terminal shows: the screen with the label line laid over row 25 when it is on.
platform::Frame composeFrame(const Console& con);

}  // namespace console
