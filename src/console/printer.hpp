#pragma once
// Lines to the first printer.

#include <source_location>
#include <string_view>

#include "console/console.hpp"

namespace console {

constexpr int kPrinterWidth = 80;

void printerLine(Console& con, std::string_view text,
                 std::source_location where = std::source_location::current());

}  // namespace console
