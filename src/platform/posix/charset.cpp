/*
 * Answers whether the user's locale takes UTF-8. localeTakesUtf8() keeps the first answer of
 * decide(), so later changes to the environment are not seen. decide() judges the locale's name
 * through utf8ByLocaleName() and turns to the C library only when the name settles nothing.
 */
#include "platform/posix/charset.hpp"

#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/renderer.hpp"

namespace platform::posix {
namespace {

std::string_view effectiveLocale() {
    // An empty variable counts as unset, so LC_ALL="" falls through to LC_CTYPE.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        if (const char* value = std::getenv(name); value && *value) {
            return value;
        }
    }
    return "";
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

bool decide() {
    if (const auto byName = utf8ByLocaleName(effectiveLocale())) {
        return *byName;
    }
    // The program itself keeps the "C" locale for everything else.
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    // Copied because the next setlocale() call may overwrite the string previous points to, and
    // the restore below needs it.
    const std::string saved = previous != nullptr ? previous : "C";
    const bool installed = std::setlocale(LC_CTYPE, "") != nullptr;
    const bool utf8 = installed ? std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0
                                : terminal::localeIsUtf8(effectiveLocale());
    std::setlocale(LC_CTYPE, saved.c_str());
    return utf8;
}

}  // namespace

std::optional<bool> utf8ByLocaleName(std::string_view name) {
    if (name.empty() || name == "C" || name == "POSIX") {
        return false;
    }
    const auto dot = name.find('.');
    if (dot == std::string_view::npos || name.find('/') != std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view codeset = name.substr(dot + 1);
    // "de_DE.UTF-8@euro" leaves "UTF-8"; without an @, find() gives npos and substr() keeps the
    // whole rest.
    codeset = codeset.substr(0, codeset.find('@'));
    return equalsNoCase(codeset, "UTF-8") || equalsNoCase(codeset, "utf8");
}

bool localeTakesUtf8() {
    static const bool utf8 = decide();
    return utf8;
}

}  // namespace platform::posix
