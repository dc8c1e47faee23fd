#pragma once
// The program's start as each platform's entry point (entry.cpp of its folder) calls it: the
// arguments after the program's name, in the encoding setVariable and argumentPath take.

#include <span>
#include <string_view>

int programMain(std::span<const std::string_view> arguments);
