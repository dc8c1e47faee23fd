#pragma once
// Whole screens kept as text files that a person reviews (tests/golden/screens/NAME.txt):
// every cell's character, foreground and background, and the cursor. A test compares a frame
// with its file exactly; with BOOTMENU_UPDATE_GOLDENS=1 in the environment it writes the file
// instead.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace testing_support {

// The file's text for a frame: its name, the cursor, whether it is shown below the shell's
// output, then three blocks of 25 rows, each row "NN|" and its 80 cells and '|': the
// characters (code page 437 as UTF-8), the foregrounds (hex) and the backgrounds (0-7, or
// 8-f where the cell blinks: the background plus 8, as the attribute byte holds it).
std::string goldenText(const platform::Frame& frame, std::string_view name);
// The frame a golden file's text holds; nothing when the text is not one.
std::optional<platform::Frame> frameFromGolden(std::string_view text);

std::filesystem::path goldenPath(std::string_view name);
// The frame a golden file holds; a test failure when it is missing or not one.
std::optional<platform::Frame> readGolden(std::string_view name);

// Whether the frame is the golden one; the failure names each row and column that differ.
// With BOOTMENU_UPDATE_GOLDENS=1 the file is written from the frame and this succeeds.
::testing::AssertionResult matchesGolden(const platform::Frame& frame, std::string_view name);

}  // namespace testing_support
