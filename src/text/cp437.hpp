#pragma once
// Code page 437, the character set of every text the program handles.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::cp437 {

// The Unicode character shown for each code, glyphs for 0..31 and 127 included.
extern const std::array<char32_t, 256> kToUnicode;
// A plain ASCII stand-in for each code, for terminals that do not take UTF-8.
extern const std::array<char, 256> kToAscii;

// The code that shows this Unicode character, if code page 437 has it.
std::optional<std::uint8_t> fromUnicode(char32_t ch);
// UTF-8 bytes for one code.
void appendUtf8(std::string& out, std::uint8_t code);
// Converts UTF-8 text to code page 437; characters it cannot hold, and bytes that are not
// UTF-8, become replacement.
std::string fromUtf8(std::string_view text, char replacement = '?');

}  // namespace platform::cp437
