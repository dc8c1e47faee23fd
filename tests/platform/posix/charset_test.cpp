/*
 * Checks what utf8ByLocaleName concludes from a locale's name alone. A fixed table pins its
 * answers, including names that leave the question open. A second test compares the decided
 * answers with the codeset the C library reports, changing the process-wide LC_CTYPE as it goes.
 */
#include "platform/posix/charset.hpp"

#include <gtest/gtest.h>
#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::posix::utf8ByLocaleName;

TEST(Charset, WhatALocalesNameSays) {
    const struct {
        const char* name;
        // nullopt means the name alone does not decide.
        std::optional<bool> utf8;
    } cases[] = {
        {"", false},
        {"C", false},
        {"POSIX", false},
        {"C.UTF-8", true},
        {"C.utf8", true},
        {"de_DE.UTF-8", true},
        {"sr_RS.UTF-8@latin", true},
        {"en_US.utf8@euro", true},
        {"de_DE.ISO-8859-15@euro", false},
        {"ru_RU.KOI8-R", false},
        {"en_US.UTF-16", false},
        {"de_DE", std::nullopt},  // its character set is the locale data's
        {"de_DE@euro", std::nullopt},
        {"german", std::nullopt},  // an alias
        {"./my.locale", std::nullopt},
        {"/usr/lib/locale/C.utf8", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ByLocaleName(c.name), c.utf8) << c.name;
    }
}

// Where the name decides, it decides as the C library does for every installed locale.
TEST(Charset, TheNameAgreesWithTheLocaleData) {
    std::vector<std::string> names{"C", "POSIX", "C.UTF-8", "C.utf8"};
    if (FILE* list = ::popen("locale -a 2>/dev/null", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, list) != nullptr) {
            line[std::strcspn(line, "\n")] = '\0';
            names.emplace_back(line);
        }
        ::pclose(list);
    }
    // Copied into a string because later setlocale calls may overwrite the returned storage.
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    for (const std::string& name : names) {
        const auto byName = utf8ByLocaleName(name);
        // Skips undecided names and locales that are not installed; otherwise setlocale makes the
        // locale current, which nl_langinfo below depends on.
        if (!byName || std::setlocale(LC_CTYPE, name.c_str()) == nullptr) {
            continue;
        }
        // "C.utf8" and "C.UTF-8" both report the codeset "UTF-8", so one spelling is enough here.
        EXPECT_EQ(*byName, std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0) << name;
    }
    std::setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace
