// Arguments in the environment's locale, read into code page 437 by the C library's
// multibyte conversion.

#include <clocale>
#include <cstdio>
#include <cwchar>
#include <string>

#include "platform/process.hpp"
#include "text/cp437.hpp"

namespace platform {

// Switches the whole process's LC_CTYPE to the environment's locale, converts the text one
// character at a time, then restores the earlier locale on success and failure alike. The result
// carries either the converted bytes or an error, with no partial text.
LocaleInput cp437FromLocale(std::string_view text) {
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    // Copied because a later setlocale call may overwrite the string that previous points to.
    const std::string saved = previous != nullptr ? previous : "C";
    std::setlocale(LC_CTYPE, "");
    LocaleInput input;
    std::mbstate_t state{};
    std::size_t at = 0;
    while (at < text.size()) {
        wchar_t wide = 0;
        const std::size_t used = std::mbrtowc(&wide, text.data() + at, text.size() - at, &state);
        // -1 is an invalid sequence; -2 is one cut off by the end of text.
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
            input.error = "not text in the locale's character set";
            break;
        }
        // mbrtowc returns 0 for a NUL character, so count its one byte or the loop would never
        // advance.
        const std::size_t length = used == 0 ? 1 : used;
        const auto code = cp437::fromUnicode(static_cast<char32_t>(wide));
        if (!code) {
            char number[16];
            std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(wide));
            input.error = '\'';
            input.error.append(text.substr(at, length));
            input.error += "' (" + std::string(number) + ") has no code page 437 character";
            break;
        }
        input.cp437 += static_cast<char>(*code);
        at += length;
    }
    std::setlocale(LC_CTYPE, saved.c_str());
    if (!input.error.empty()) {
        input.cp437.clear();
    }
    return input;
}

}  // namespace platform
