#pragma once
// Lines to the first printer.

#include <string_view>

#include "console/where.hpp"

namespace console {

struct Console;

constexpr int kPrinterWidth = 80;

void printerLine(Console& con, std::string_view text, Where where = Where::here());

}  // namespace console
