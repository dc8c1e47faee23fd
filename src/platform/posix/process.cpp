#include "platform/process.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/posix/charset.hpp"
#include "platform/posix/drive_c/virtual_disk.hpp"
#include "text/cp437.hpp"

namespace platform {

void setVariable(const char* name, const std::string& value) {
    ::setenv(name, value.c_str(), 1);
}

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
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
    // The character set the screen is drawn in as well.
    const bool utf8 = posix::localeTakesUtf8();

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

std::filesystem::path argumentPath(const std::string& argument) {
    return std::filesystem::path(argument);
}

std::string argumentText(const std::string& argument) {
    return argument;  // the bytes the caller gave, in the caller's own character set
}

std::string startRestartProgram(const std::string& program, int slot) {
    const std::string argument = std::to_string(slot);
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()),
                          nullptr};
    // A virtual disk's export ends first: the emulator started next finds the disk free.
    posix::endVirtualDiskExports();
    ::execvp(program.c_str(), argv);
    return std::strerror(errno);
}

}  // namespace platform
