#pragma once
// Text between code page 437 and Windows' UTF-16.

#include <string>
#include <string_view>

namespace platform::windows {

std::wstring wideFromCp437(std::string_view text);
// Characters code page 437 cannot hold become replacement.
std::string cp437FromWide(std::wstring_view text, char replacement = '?');
// Bytes in the console's OEM code page (a command's output) as code page 437.
std::string cp437FromOem(std::string_view bytes);

}  // namespace platform::windows
