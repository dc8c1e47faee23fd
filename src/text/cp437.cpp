#include "text/cp437.hpp"

#include <algorithm>

namespace platform::cp437 {
namespace {

// Eight glyphs a row, laid out by hand: clang-format counts the bytes of UTF-8, not the
// columns, and would scatter the rows.
// clang-format off
// The glyphs a PC display shows for the codes below 32.
constexpr std::array<char32_t, 32> kLowGlyphs{
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•',  // 0 is an empty cell
    U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨',
    U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',  // 24..27 are the arrows of the menu legend
};

// Codes 128..255.
constexpr std::array<char32_t, 128> kHighGlyphs{
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç',
    U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù',
    U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',  // 158 is the peseta sign
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º',
    U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',  // 169 is the reversed not sign
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖',  // shades, then box drawing to 223
    U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟',
    U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫',
    U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',  // 219..223 are blocks
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ',  // 225 is drawn as beta on most displays
    U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈',
    U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',  // 251 is the check mark; 255 a no-break space
};
// clang-format on

constexpr std::array<char32_t, 256> makeToUnicode() {
    std::array<char32_t, 256> table{};
    for (std::size_t code = 0; code < 256; ++code) {
        if (code < 32) {
            table[code] = kLowGlyphs[code];
        } else if (code < 127) {
            table[code] = static_cast<char32_t>(code);
        } else if (code == 127) {
            table[code] = U'⌂';
        } else {
            table[code] = kHighGlyphs[code - 128];
        }
    }
    return table;
}

// Stand-ins for codes 128..255: letters without their accents, box drawing from + - | =,
// blocks as '#'.
constexpr std::string_view kHighAscii =
    "CueaaaaceeeiiiAA"   // 128..143
    "EaAooouuyOUcLYPf"   // 144..159: 158 peseta 'P', 159 florin 'f'
    "aiounNao?--?\?!<>"  // 160..175 (\? keeps "??" from reading as a trigraph)
    "###|++++++|+++++"   // 176..191: shades, then 179 and 186 the verticals
    "++++-++++++++=++"   // 192..207: 196 the single horizontal, 205 the double
    "+++++++++++#####"   // 208..223: 219..223 are blocks
    "asGpSsutFTOd8fen"   // 224..239: Greek letters by their Latin look-alikes
    "=+><||/~o..vn2# ";  // 240..255: 251 the check mark as 'v', 255 a blank
static_assert(kHighAscii.size() == 128);

// Stand-ins for codes 0..31.
constexpr std::string_view kLowAscii =
    " ?\?\?\?\?\?*?o?\?\?\?\?*"  // 7 bullet, 9 circle, 15 sun
    "><|!?\?-|^v><L-^v";         // 24..27 arrows, 30 and 31 triangles
static_assert(kLowAscii.size() == 32);

constexpr std::array<char, 256> makeToAscii() {
    std::array<char, 256> table{};
    for (std::size_t code = 0; code < 256; ++code) {
        if (code < 32) {
            table[code] = kLowAscii[code];
        } else if (code < 127) {
            table[code] = static_cast<char>(code);
        } else if (code == 127) {
            table[code] = '?';
        } else {
            table[code] = kHighAscii[code - 128];
        }
    }
    return table;
}

// Decodes one UTF-8 character at the start of text; consumed says how many bytes it used
// (at least 1). Empty for a byte sequence that is not UTF-8.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& consumed) {
    const auto lead = static_cast<unsigned char>(text[0]);
    consumed = 1;
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
        minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= text.size()) {
            return std::nullopt;
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0u) != 0x80u) {
            return std::nullopt;  // the next character starts here
        }
        value = (value << 6) | (byte & 0x3Fu);
        consumed = i + 1;
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

constexpr std::array<char32_t, 256> kToUnicode = makeToUnicode();
constexpr std::array<char, 256> kToAscii = makeToAscii();

std::optional<std::uint8_t> fromUnicode(char32_t ch) {
    if (ch >= 32 && ch < 127) {
        return static_cast<std::uint8_t>(ch);
    }
    // Code 0 shares the blank with 32, which the line above has already answered.
    const auto* found = std::find(kToUnicode.begin() + 1, kToUnicode.end(), ch);
    if (found == kToUnicode.end()) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(found - kToUnicode.begin());
}

void appendUtf8(std::string& out, std::uint8_t code) {
    const char32_t ch = kToUnicode[code];
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        // Every glyph of the table lies in the Basic Multilingual Plane.
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

std::string fromUtf8(std::string_view text, char replacement) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {
            // ASCII has the same codes in code page 437, control characters included.
            out += static_cast<char>(byte);
            ++pos;
            continue;
        }
        std::size_t consumed = 1;
        const auto ch = decodeUtf8(text.substr(pos), consumed);
        const auto code = ch ? fromUnicode(*ch) : std::nullopt;
        out += code ? static_cast<char>(*code) : replacement;
        pos += consumed;
    }
    return out;
}

}  // namespace platform::cp437
