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

}  // namespace terminal
