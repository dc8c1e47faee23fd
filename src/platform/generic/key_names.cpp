/*
 * Turns keys into text names and names back into keys. Both directions search one table first, so
 * a key listed there goes by its table name even where a general rule would fit it too. Keys
 * outside the table are named by rule: a printable character as itself, codes 1 to 26 as ctrl+ and
 * a letter, and what is left by number.
 */
#include <array>
#include <cstdio>

#include "platform/keys.hpp"

namespace platform {
namespace {

struct KeyName {
    std::string_view name;
    Key key;
};

constexpr std::array kKeyNames{
    KeyName{"f1", extended(scan::kF1)},
    KeyName{"f2", extended(scan::kF2)},
    KeyName{"f3", extended(scan::kF3)},
    KeyName{"f4", extended(scan::kF4)},
    KeyName{"f5", extended(scan::kF5)},
    KeyName{"f6", extended(scan::kF6)},
    KeyName{"f7", extended(scan::kF7)},
    KeyName{"f8", extended(scan::kF8)},
    KeyName{"f9", extended(scan::kF9)},
    KeyName{"f10", extended(scan::kF10)},
    KeyName{"f11", extended(scan::kF11)},
    KeyName{"f12", extended(scan::kF12)},
    KeyName{"up", extended(scan::kUp)},
    KeyName{"down", extended(scan::kDown)},
    KeyName{"left", extended(scan::kLeft)},
    KeyName{"right", extended(scan::kRight)},
    KeyName{"home", extended(scan::kHome)},
    KeyName{"end", extended(scan::kEnd)},
    KeyName{"pgup", extended(scan::kPgUp)},
    KeyName{"pgdn", extended(scan::kPgDn)},
    KeyName{"ins", extended(scan::kIns)},
    KeyName{"del", extended(scan::kDel)},
    KeyName{"ctrl+left", extended(scan::kCtrlLeft)},
    KeyName{"ctrl+right", extended(scan::kCtrlRight)},
    KeyName{"ctrl+end", extended(scan::kCtrlEnd)},
    KeyName{"ctrl+home", extended(scan::kCtrlHome)},
    KeyName{"ctrl+pgdn", extended(scan::kCtrlPgDn)},
    KeyName{"ctrl+pgup", extended(scan::kCtrlPgUp)},
    KeyName{"shift+tab", extended(scan::kShiftTab)},
    KeyName{"enter", ordinary(13)},
    KeyName{"tab", ordinary(9)},
    KeyName{"bs", ordinary(8)},
    KeyName{"esc", ordinary(27)},
    KeyName{"space", ordinary(32)},
};

}  // namespace

// Enter, tab and backspace (13, 9 and 8) also lie in the ctrl+ range, and the table catches them
// before that rule is reached. So ctrl+m is read as code 13 but written back as enter.
std::string keyName(Key key) {
    for (const auto& entry : kKeyNames) {
        if (entry.key == key) {
            return std::string(entry.name);
        }
    }
    if (!key.extended()) {
        if (key.code >= 1 && key.code <= 26) {
            return std::string("ctrl+") + static_cast<char>('a' + key.code - 1);
        }
        if (key.code > 32 && key.code < 127) {
            return std::string(1, static_cast<char>(key.code));
        }
        char buf[16];
        std::snprintf(buf, sizeof buf, "code%u", key.code);
        return buf;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "scan%u", key.scan);
    return buf;
}

std::optional<Key> keyFromName(std::string_view name) {
    for (const auto& entry : kKeyNames) {
        if (entry.name == name) {
            return entry.key;
        }
    }
    if (name.size() == 1 && name[0] > 32 && name[0] < 127) {
        return ordinary(static_cast<std::uint8_t>(name[0]));
    }
    if (name.size() == 6 && name.substr(0, 5) == "ctrl+" && name[5] >= 'a' && name[5] <= 'z') {
        // The inverse of the rule in keyName: ctrl+c gives 'c' - 'a' + 1 = 3.
        return ordinary(static_cast<std::uint8_t>(name[5] - 'a' + 1));
    }
    // Reads the decimal digits after the prefix, refusing an empty number, a character that is no
    // digit, and a value above 255, which would not fit the byte it is cast to.
    auto number = [&](std::string_view prefix) -> std::optional<unsigned> {
        if (name.substr(0, prefix.size()) != prefix || name.size() == prefix.size()) {
            return std::nullopt;
        }
        unsigned value = 0;
        for (char c : name.substr(prefix.size())) {
            // Testing the value before each further digit keeps a long number from overflowing:
            // 2560 is refused at its last digit, when value is already 256. A number such as 300
            // ends first and is refused by the test after the loop.
            if (c < '0' || c > '9' || value > 255) {
                return std::nullopt;
            }
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        return value <= 255 ? std::optional<unsigned>(value) : std::nullopt;
    };
    if (auto code = number("code"); code && *code > 0) {
        return ordinary(static_cast<std::uint8_t>(*code));
    }
    if (auto s = number("scan")) {
        return extended(static_cast<std::uint8_t>(*s));
    }
    return std::nullopt;
}

}  // namespace platform
