#pragma once
// An edited line typed after a prompt, 0 to 255 characters.

#include <string>
#include <string_view>

namespace console {

struct Console;

constexpr std::size_t kLineEntryMax = 255;

// refused: characters that cannot be kept where the text goes; typed, they ring the bell.
std::string lineEntry(Console& con, std::string_view prompt, std::string_view refused = {});

}  // namespace console
