#include "platform/posix/charset.hpp"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "terminal/renderer.hpp"

namespace platform::posix {
namespace {

std::string_view effectiveLocale() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        if (const char* value = std::getenv(name); value && *value) {
            return value;
        }
    }
    return "";
}

bool decide() {
    // The program itself keeps the "C" locale for everything else.
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    const bool installed = std::setlocale(LC_CTYPE, "") != nullptr;
    const bool utf8 = installed ? std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0
                                : terminal::localeIsUtf8(effectiveLocale());
    std::setlocale(LC_CTYPE, saved.c_str());
    return utf8;
}

}  // namespace

bool localeTakesUtf8() {
    static const bool utf8 = decide();
    return utf8;
}

}  // namespace platform::posix
