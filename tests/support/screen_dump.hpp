#pragma once
// Screens as text for test expectations: one string per row, code page 437 shown as UTF-8.

#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace testing_support {

std::vector<std::string> textRows(const platform::Frame& frame);
std::string textRow(const platform::Frame& frame, int row);
// One letter per cell for the colours of a row: the foreground as a hex digit, '*' where it
// blinks ("b" for 11, "*f" is not used: blinking 15 is shown as 'F').
std::string colourRow(const platform::Frame& frame, int row);

}  // namespace testing_support
