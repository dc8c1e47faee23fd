#pragma once
// Terminfo's parameter language: a capability string with %-operations on a stack of numbers
// and strings, expanded for up to nine parameters as ncurses' tparm expands it, byte for byte.
// No I/O here.

#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace terminal {

// One parameter: a number, or a string for %s and %l.
using CapParam = std::variant<int, std::string_view>;

// Expands cap with params (%p1 is params[0]; those not given are 0). A string with no %p at
// all takes its parameters in order from the stack, as termcap's strings did. The variables
// (%P, %g) start at 0 in each expansion; tparm keeps A to Z from one to the next, which no
// capability the renderer uses reads.
std::string expandParams(std::string_view cap, std::span<const CapParam> params);

// Expands a terminfo string with up to two numbers.
std::string expand(const std::string& cap, int p1 = 0, int p2 = 0);

}  // namespace terminal
