#pragma once
// Lines to the first printer.

#include <string_view>

#include "console/call_site.hpp"

namespace console {

struct Console;

constexpr int kPrinterWidth = 80;

void printerLine(Console& con, std::string_view text, CallSite where = CallSite::here());

}  // namespace console
