// The process in the build without the operating system's own calls: the machine is the
// deterministic one of the tests, without a terminal (no key ever comes), its drive C the
// directory named by BOOTMENU_DRIVE_C (else "drive_c"), its output UTF-8.

#include "platform/process.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/fake/fake_platform.hpp"
#include "text/cp437.hpp"

namespace platform {
namespace {

// The standard library can read the environment but not change it: what the options set is
// kept here and read first.
std::map<std::string, std::string>& setVariables() {
    static std::map<std::string, std::string> variables;
    return variables;
}

std::unique_ptr<Platform> openFake() {
    auto machine = std::make_unique<FakePlatform>();
    const std::string driveC = variable("BOOTMENU_DRIVE_C");
    if (!driveC.empty()) {
        machine->driveCDir = driveC;
    }
    return machine;
}

}  // namespace

std::unique_ptr<Platform> openPlatform(std::string& /*error*/) {
    return openFake();
}

std::unique_ptr<Platform> openPlatformWithoutTerminal() {
    return openFake();
}

void setVariable(const char* name, const std::string& value) {
    setVariables()[name] = value;
}

std::string variable(const char* name) {
    const auto set = setVariables().find(name);
    if (set != setVariables().end()) {
        return set->second;
    }
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string localeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto code = static_cast<std::uint8_t>(c);
        if (code < 0x80) {
            out += c;
        } else {
            cp437::appendUtf8(out, code);
        }
    }
    return out;
}

std::filesystem::path argumentPath(const std::string& argument) {
    return std::filesystem::path(argument);
}

std::string argumentText(const std::string& argument) {
    return argument;
}

std::string startRestartProgram(const std::string& /*program*/, int /*slot*/) {
    return "this build starts no programs";
}

ChildEnd runRestartProgram(const std::string& /*program*/, int /*slot*/) {
    return {false, 0, "this build starts no programs"};
}

}  // namespace platform

namespace platform {

// The build's arguments are UTF-8, as its output is.
LocaleInput cp437FromLocale(std::string_view text) {
    LocaleInput input;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 1;
        while (at + length < text.size() &&
               (static_cast<std::uint8_t>(text[at + length]) & 0xC0) == 0x80) {
            ++length;
        }
        const std::string one(text.substr(at, length));
        const std::string code = cp437::fromUtf8(one, '\0');
        if (code.size() != 1 || (code[0] == '\0' && one != std::string(1, '\0'))) {
            input.error = "'" + one + "' has no code page 437 character";
            input.cp437.clear();
            return input;
        }
        input.cp437 += code;
        at += length;
    }
    return input;
}

}  // namespace platform
