/*
 * Checks the code page 437 tables and the conversions built on them, both from codes to Unicode,
 * ASCII and UTF-8 and back from Unicode and UTF-8.
 */
#include "text/cp437.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace cp437 = platform::cp437;

TEST(Cp437, EveryCodeHasAGlyphOfItsOwn) {
    // Code 0 shows as a blank, which reads back as 32; every other code round-trips.
    for (int code = 1; code < 256; ++code) {
        // If two codes shared a glyph, the way back could return only one of them and the other
        // would fail here.
        const auto back = cp437::fromUnicode(cp437::kToUnicode[static_cast<std::size_t>(code)]);
        ASSERT_TRUE(back.has_value()) << code;
        EXPECT_EQ(*back, code);
    }
    // The round trip would also pass with two glyphs swapped, so these pin single entries to their
    // codes.
    EXPECT_EQ(cp437::kToUnicode[1], U'☺');
    EXPECT_EQ(cp437::kToUnicode[24], U'↑');
    EXPECT_EQ(cp437::kToUnicode[27], U'←');
    EXPECT_EQ(cp437::kToUnicode[127], U'⌂');
    EXPECT_EQ(cp437::kToUnicode[130], U'é');
    EXPECT_EQ(cp437::kToUnicode[201], U'╔');
    EXPECT_EQ(cp437::kToUnicode[251], U'√');
    EXPECT_FALSE(cp437::fromUnicode(U'€').has_value());
    EXPECT_FALSE(cp437::fromUnicode(U'\t').has_value()) << "a control character shows no glyph";
}

TEST(Cp437, AsciiStandInsArePrintable) {
    for (int code = 0; code < 256; ++code) {
        const char c = cp437::kToAscii[static_cast<std::size_t>(code)];
        EXPECT_TRUE(c >= 32 && c < 127) << code;
    }
    const std::string sample = {cp437::kToAscii[179], cp437::kToAscii[186], cp437::kToAscii[196],
                                cp437::kToAscii[205], cp437::kToAscii[201], cp437::kToAscii[217],
                                cp437::kToAscii[24],  cp437::kToAscii[25],  cp437::kToAscii[26],
                                cp437::kToAscii[27],  cp437::kToAscii[251], cp437::kToAscii[219],
                                cp437::kToAscii[130], cp437::kToAscii[142], cp437::kToAscii[164]};
    EXPECT_EQ(sample, "||-=++^v><v#eAn");
}

TEST(Cp437, Utf8BothWays) {
    std::string out;
    for (std::uint8_t code :
         {std::uint8_t{'A'}, std::uint8_t{130}, std::uint8_t{196}, std::uint8_t{0}}) {
        cp437::appendUtf8(out, code);
    }
    EXPECT_EQ(out, "A\xc3\xa9\xe2\x94\x80 ");

    EXPECT_EQ(cp437::fromUtf8("caf\xc3\xa9 \xe2\x94\x80 \xe2\x82\xac"), "caf\x82 \xc4 ?");
    // The tab has no glyph for fromUnicode(), so fromUtf8() cannot rely on that lookup alone.
    EXPECT_EQ(cp437::fromUtf8("a\tb"), "a\tb");  // ASCII control codes are the same codes
    // Bytes that are not UTF-8 each become the replacement; what follows them is kept.
    EXPECT_EQ(cp437::fromUtf8("\xff\xc3(\xe2\x94", '#'), "##(#");
    // An overlong slash (c0 af) and an encoded surrogate (ed a0 80) are both refused. The five
    // bytes give three replacements, so the result's length does not tell how many bytes were bad.
    EXPECT_EQ(cp437::fromUtf8("\xc0\xaf\xed\xa0\x80x", '#'), "###x");
}

}  // namespace
