/*
 * Converts text between code page 437, UTF-8, the OEM code page and UTF-16, with UTF-16 as the
 * form in the middle. Code page 437 goes through the program's own table and lookup, the others
 * through the system's converters. Those are called twice, once with no buffer to learn the length
 * and once to fill a string of that length.
 */
#include "platform/windows/text.hpp"

#include <windows.h>

#include <algorithm>

#include "text/cp437.hpp"

namespace platform::windows {

constexpr UINT kCodePage437 = 437;

std::wstring wideFromCp437(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, a byte from 0x80 up would otherwise become a negative index into
        // the table.
        const auto code = static_cast<unsigned char>(c);
        // Controls stay controls here: only the screen shows their glyphs.
        out += code < 0x80 ? static_cast<wchar_t>(code)
                           : static_cast<wchar_t>(cp437::kToUnicode[code]);
    }
    return out;
}

std::string cp437FromWide(std::wstring_view text, char replacement) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t ch = static_cast<char16_t>(text[i]);
        if (ch >= 0xD800 && ch < 0xDC00 && i + 1 < text.size()) {
            const char32_t low = static_cast<char16_t>(text[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Skipping the
                // second unit makes a pair without a glyph one replacement, not two.
                ch = 0x10000 + ((ch - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else if (const auto code = cp437::fromUnicode(ch)) {
            out += static_cast<char>(*code);
        } else {
            out += replacement;
        }
    }
    return out;
}

std::wstring wideFromUtf8(std::string_view text) {
    const int size = static_cast<int>(text.size());
    // With no flags set, malformed bytes do not fail the call. Empty text gives length 0, and the
    // result stays empty.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), length);
    return out;
}

std::string utf8FromWide(std::wstring_view text) {
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(std::max(length, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

std::string cp437FromOem(std::string_view bytes) {
    // Empty input returns here because the converter rejects a size of 0; text already in code
    // page 437 needs no conversion.
    if (bytes.empty() || GetOEMCP() == kCodePage437) {
        return std::string(bytes);
    }
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), size, wide.data(), length);
    return cp437FromWide(wide);
}

}  // namespace platform::windows
