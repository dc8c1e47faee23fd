#pragma once
// Lines to the first printer.

#include "console/where.hpp"
#include <string_view>

namespace console {

struct Console;

constexpr int kPrinterWidth = 80;

void printerLine(Console& con, std::string_view text,
                 Where where = Where::here());

}  // namespace console
