#include "terminal/capabilities.hpp"

#include <string_view>

namespace terminal {
namespace {

// Each row reads into a member of its kind, and names a capability and a member no other
// row does.
constexpr bool wellFormed() {
    for (std::size_t i = 0; i < kCapabilities.size(); ++i) {
        const Capability& row = kCapabilities[i];
        if ((row.kind == CapKind::String) !=
            std::holds_alternative<std::string TerminalCaps::*>(row.member)) {
            return false;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (std::string_view(kCapabilities[j].name) == row.name ||
                kCapabilities[j].member == row.member) {
                return false;
            }
        }
    }
    return true;
}
static_assert(wellFormed());

}  // namespace

void readCapabilities(TerminalCaps& caps, const FlagReader& flag, const StringReader& string) {
    for (const Capability& row : kCapabilities) {
        if (const auto* text = std::get_if<std::string TerminalCaps::*>(&row.member)) {
            caps.** text = string(row.name);
        } else {
            caps.*std::get<bool TerminalCaps::*>(row.member) =
                row.kind == CapKind::Flag ? flag(row.name) : !string(row.name).empty();
        }
    }
}

std::string numericKeypad(std::string_view smkx) {
    std::string out;
    for (std::size_t i = 0; i < smkx.size(); ++i) {
        if (smkx.substr(i, 2) == "\x1b=") {
            ++i;
        } else {
            out += smkx[i];
        }
    }
    return out;
}

void fitToName(TerminalCaps& caps, std::string_view term) {
    if (term == "xterm") {
        caps.shape.clear();
        caps.shapeReset.clear();
    }
}

std::vector<TerminalKey> readKeys(std::string_view term, const TerminalCaps& caps,
                                  StringReader string) {
    // Keypad transmit puts the cursor keys in application mode where it sets DECCKM.
    const bool applicationCursorKeys = caps.smkx.find("\x1b[?1h") != std::string::npos;
    std::vector<TerminalKey> keys = familyKeys(term, applicationCursorKeys);
    for (const KeyCapability& row : kKeyCapabilities) {
        std::string bytes = string(row.name);
        // A single byte is a typed character or control key (scoansi's Del is DEL, which is
        // Backspace elsewhere): only sequences are taken from the entry.
        if (bytes.size() >= 2) {
            keys.push_back(TerminalKey{std::move(bytes), row.key});
        }
    }
    return keys;
}

}  // namespace terminal
