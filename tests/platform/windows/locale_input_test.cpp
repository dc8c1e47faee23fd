// A description typed on the command line: UTF-8 from wmain, read once into code page 437.

#include <gtest/gtest.h>

#include <string>

#include "platform/process.hpp"

namespace {

TEST(WindowsLocaleInput, ReadsUtf8OnceAndNamesTheCharacterTyped) {
    struct Case {
        const char* typed;
        std::string cp437;
        std::string error;
    };
    const Case cases[] = {
        {"Caf\xC3\xA9 \xC2\xBD", "Caf\x82 \xAB", ""},  // é and ½
        {"\xCE\xB1\xE2\x94\x80", "\xE0\xC4", ""},      // α and ─
        {"\xCE\xB1\xCE\xB2", "",                       // β: code page 437 has ß alone
         "'\xCE\xB2' (U+03B2) has no code page 437 character"},
        {"\xD0\x96uk", "", "'\xD0\x96' (U+0416) has no code page 437 character"},
        {"\xE5\xB0\xB1", "", "'\xE5\xB0\xB1' (U+5C31) has no code page 437 character"},
        {"ok \xF0\x9F\x98\x80", "", "'\xF0\x9F\x98\x80' (U+1F600) has no code page 437 character"},
        {"Caf\xC3", "", "not UTF-8 text"},       // cut short
        {"\xC0\xAF", "", "not UTF-8 text"},      // an overlong '/'
        {"\xED\xA0\x80", "", "not UTF-8 text"},  // a lone surrogate
    };
    for (const Case& c : cases) {
        const platform::LocaleInput input = platform::cp437FromLocale(c.typed);
        EXPECT_EQ(input.cp437, c.cp437) << c.typed;
        EXPECT_EQ(input.error, c.error) << c.typed;
    }
}

}  // namespace
