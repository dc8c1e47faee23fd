// Arbitrary bytes as a compiled terminfo entry: the reader refuses them or reads them, and
// every capability of a read entry, predefined or extended, lies within the bytes (the
// sanitizers see any read past them), a string without its NUL and a number never below -1.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "terminal/terminfo_entry.hpp"
#include "terminal/terminfo_names.hpp"

namespace {

void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto entry =
        terminal::parseTerminfo(std::string(reinterpret_cast<const char*>(data), size));
    if (!entry) {
        return 0;
    }
    const std::string_view bytes = entry->bytes;
    auto within = [&](std::string_view text) {
        return text.data() >= bytes.data() && text.data() + text.size() <= bytes.data() + size;
    };
    check(within(terminal::terminfoNames(*entry)));
    for (const std::string_view name : terminal::kFlagNames) {
        (void)terminal::terminfoFlag(*entry, name);
    }
    for (const std::string_view name : terminal::kNumberNames) {
        check(terminal::terminfoNumber(*entry, name) >= -1);
    }
    for (const std::string_view name : terminal::kStringNames) {
        if (const auto value = terminal::terminfoString(*entry, name)) {
            check(within(*value) && value->find('\0') == std::string_view::npos);
        }
    }
    for (const std::string_view name : terminal::terminfoExtendedNames(*entry)) {
        check(within(name));
        (void)terminal::terminfoFlag(*entry, name);
        check(terminal::terminfoNumber(*entry, name) >= -1);
        if (const auto value = terminal::terminfoString(*entry, name)) {
            check(within(*value) && value->find('\0') == std::string_view::npos);
        }
    }
    return 0;
}
