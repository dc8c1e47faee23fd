#include "platform/process.hpp"

#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.hpp"

namespace platform {

void setVariable(const char* name, const std::string& value) {
    ::setenv(name, value.c_str(), 1);
}

std::string localeText(std::string_view text) {
    // Plain ASCII, most text, is the same in every character set: one look at each byte, with
    // no branch in the loop, and a copy.
    unsigned char high = 0;
    for (const char c : text) {
        high = static_cast<unsigned char>(high | static_cast<unsigned char>(c));
    }
    if (high < 0x80) {
        return std::string(text);
    }
    // The character set comes from the environment's locale; the program itself keeps the
    // "C" locale for everything else.
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    std::setlocale(LC_CTYPE, "");
    const bool utf8 = std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
    std::setlocale(LC_CTYPE, saved.c_str());

    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto code = static_cast<std::uint8_t>(c);
        if (code < 0x80) {
            out += c;
        } else if (utf8) {
            cp437::appendUtf8(out, code);
        } else {
            out += cp437::kToAscii[code];
        }
    }
    return out;
}

std::string startRestartProgram(const std::string& program, int slot) {
    const std::string argument = std::to_string(slot);
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()),
                          nullptr};
    ::execvp(program.c_str(), argv);
    return std::strerror(errno);
}

}  // namespace platform
