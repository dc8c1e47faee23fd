#pragma once
// Text between code page 437 and Windows' UTF-16.

#include <string>
#include <string_view>

namespace platform::windows {

std::wstring wideFromCp437(std::string_view text);
// Characters code page 437 cannot hold become replacement.
std::string cp437FromWide(std::wstring_view text, char replacement = '?');
// UTF-8, the program's own text on Windows (arguments, messages), and UTF-16.
std::wstring wideFromUtf8(std::string_view text);
std::string utf8FromWide(std::wstring_view text);
// Bytes in the console's OEM code page (a command's output) as code page 437.
std::string cp437FromOem(std::string_view bytes);

}  // namespace platform::windows
