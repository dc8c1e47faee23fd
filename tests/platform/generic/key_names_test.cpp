/*
 * Checks that keyName and keyFromName undo each other for ordinary and extended keys, then pins
 * the spellings scripts use and the names that must be refused.
 */
#include <gtest/gtest.h>

#include "platform/keys.hpp"

namespace {

using platform::extended;
using platform::Key;
using platform::keyFromName;
using platform::keyName;
using platform::ordinary;
namespace scan = platform::scan;

TEST(KeyNames, EveryKeyRoundTrips) {
    // Starts at 1 because ordinary code 0 has no name: "code0" is refused below. Scan codes do
    // include 0. The counters are ints, since a std::uint8_t could never reach 256.
    for (int code = 1; code < 256; ++code) {
        const Key key = ordinary(static_cast<std::uint8_t>(code));
        EXPECT_EQ(keyFromName(keyName(key)), key) << keyName(key);
    }
    for (int s = 0; s < 256; ++s) {
        const Key key = extended(static_cast<std::uint8_t>(s));
        EXPECT_EQ(keyFromName(keyName(key)), key) << keyName(key);
    }
}

TEST(KeyNames, NamesUsedByScripts) {
    struct Case {
        const char* name;
        Key key;
    };
    const Case cases[] = {
        {"f1", extended(scan::kF1)},
        {"f10", extended(scan::kF10)},
        {"down", extended(scan::kDown)},
        {"ctrl+left", extended(scan::kCtrlLeft)},
        {"ctrl+pgup", extended(scan::kCtrlPgUp)},
        {"shift+tab", extended(scan::kShiftTab)},
        {"enter", ordinary(13)},
        {"esc", ordinary(27)},
        {"bs", ordinary(8)},
        {"space", ordinary(32)},
        {"a", ordinary('a')},
        {"ctrl+c", ordinary(3)},
        {"code130", ordinary(130)},
        {"scan141", extended(141)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keyFromName(c.name), c.key) << c.name;
        // A key may have several names, such as "ctrl+c" and a code number, so this checks that
        // the preferred one leads back to the same key.
        EXPECT_EQ(keyFromName(keyName(c.key)), c.key) << c.name;
    }
    EXPECT_EQ(keyName(extended(scan::kF10)), "f10");
    EXPECT_EQ(keyName(ordinary(13)), "enter");
    for (const char* bad :
         {"", "f13", "code0", "code256", "scan256", "ctrl+1", "ctrl+", "codex", "ab"}) {
        EXPECT_FALSE(keyFromName(bad).has_value()) << bad;
    }
}

}  // namespace
