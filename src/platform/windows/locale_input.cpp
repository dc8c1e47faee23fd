// Arguments in the system's ANSI code page (the one the C runtime gives main's argv in), read
// into code page 437 through UTF-16.

#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/process.hpp"
#include "text/cp437.hpp"

namespace platform {

LocaleInput cp437FromLocale(std::string_view text) {
    LocaleInput input;
    if (text.empty()) {
        return input;
    }
    const int size = static_cast<int>(text.size());
    const int length =
        MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) {
        input.error = "not text in the system's code page";
        return input;
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
    for (const wchar_t ch : wide) {
        const auto code = cp437::fromUnicode(static_cast<char32_t>(ch));
        if (!code) {
            char number[16];
            std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(ch));
            input.error = std::string(number) + " has no code page 437 character";
            input.cp437.clear();
            return input;
        }
        input.cp437 += static_cast<char>(*code);
    }
    return input;
}

}  // namespace platform
