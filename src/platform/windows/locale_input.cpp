// Arguments on Windows are UTF-8 already (wmain's UTF-16, taken on once): read character by
// character into code page 437, a character it has no glyph for named as the user typed it.

#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/process.hpp"
#include "text/cp437.hpp"

namespace platform {
namespace {

// The length of the UTF-8 sequence that starts with lead; 0 where no sequence starts.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead < 0xE0) {
        return 2;
    }
    if (lead >= 0xE0 && lead < 0xF0) {
        return 3;
    }
    return lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
}

}  // namespace

LocaleInput cp437FromLocale(std::string_view text) {
    LocaleInput input;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = sequenceLength(static_cast<unsigned char>(text[at]));
        // The whole sequence, checked by the system (overlong forms, surrogates): one
        // character, as one or two UTF-16 units.
        wchar_t wide[2] = {};
        const int units = length == 0 || at + length > text.size()
                              ? 0
                              : MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data() + at,
                                                    static_cast<int>(length), wide, 2);
        if (units <= 0) {
            input.error = "not UTF-8 text";
            break;
        }
        char32_t ch = static_cast<char16_t>(wide[0]);
        if (units == 2) {
            ch = 0x10000 + ((ch - 0xD800) << 10) + (static_cast<char16_t>(wide[1]) - 0xDC00);
        }
        const auto code = cp437::fromUnicode(ch);
        if (!code) {
            char number[16];
            std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(ch));
            input.error = '\'';
            input.error.append(text.substr(at, length));
            input.error += "' (" + std::string(number) + ") has no code page 437 character";
            break;
        }
        input.cp437 += static_cast<char>(*code);
        at += length;
    }
    if (!input.error.empty()) {
        input.cp437.clear();
    }
    return input;
}

}  // namespace platform
