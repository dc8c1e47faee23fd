// Key records of the Windows console as PC keystrokes.

#include "platform/windows/console_keys.hpp"

#include <gtest/gtest.h>

namespace {

using namespace platform;
using windows::KeyRecord;

// Starts with no pending surrogate half and drops it on return, so this fits only input complete
// in one record; a split pair needs inputFromRecord with one shared variable.
std::optional<Input> decode(KeyRecord record) {
    char16_t pending = 0;
    return windows::inputFromRecord(record, pending);
}

TEST(WindowsConsoleKeys, ExtendedKeysGetThePcScanCodes) {
    struct Case {
        std::uint16_t vk;
        std::uint32_t control;
        Key key;
    };
    // Scan code and character are 0 in these records, leaving the virtual key and control bits to
    // decide: 0x25 alone gives kLeft, with 0x0008 kCtrlLeft, yet 0x26 with 0x0008 stays kUp.
    const Case cases[] = {
        {0x26, 0, extended(scan::kUp)},
        {0x28, 0, extended(scan::kDown)},
        {0x25, 0, extended(scan::kLeft)},
        {0x27, 0, extended(scan::kRight)},
        {0x70, 0, extended(scan::kF1)},
        {0x73, 0, extended(scan::kF4)},
        {0x79, 0, extended(scan::kF10)},
        {0x2D, 0, extended(scan::kIns)},
        {0x2E, 0, extended(scan::kDel)},
        {0x24, 0, extended(scan::kHome)},
        {0x23, 0, extended(scan::kEnd)},
        {0x25, 0x0008, extended(scan::kCtrlLeft)},
        {0x27, 0x0004, extended(scan::kCtrlRight)},
        {0x26, 0x0008, extended(scan::kUp)},
        {0x09, 0x0010, extended(scan::kShiftTab)},
        {0x1B, 0, ordinary(0x1B)},
    };
    for (const Case& c : cases) {
        const auto input = decode(KeyRecord{true, c.vk, 0, 0, c.control});
        ASSERT_TRUE(input) << c.vk;
        EXPECT_EQ(input->kind, InputKind::Key);
        EXPECT_EQ(input->key, c.key) << "virtual key " << c.vk;
    }
}

TEST(WindowsConsoleKeys, CharactersBecomeCodePage437AndTheRestIsUnmappable) {
    EXPECT_EQ(decode(KeyRecord{true, 0x41, 0x1E, u'a', 0})->key, ordinary('a'));
    EXPECT_EQ(decode(KeyRecord{true, 0x0D, 0x1C, u'\r', 0})->key, ordinary('\r'));
    EXPECT_EQ(decode(KeyRecord{true, 0x43, 0x2E, 3, 0x0008})->key,
              ordinary(3));  // Ctrl+C as a record
    // With virtual key and scan code 0, the character alone decides: U+00E9 is byte 0x82 in code
    // page 437, while U+20AC has no byte there and is still reported, as Unmappable.
    EXPECT_EQ(decode(KeyRecord{true, 0, 0, u'\u00e9', 0})->key, ordinary(0x82));          // é
    EXPECT_EQ(decode(KeyRecord{true, 0, 0, u'\u20ac', 0})->kind, InputKind::Unmappable);  // €
}

TEST(WindowsConsoleKeys, ReleasesAndModifiersAloneGiveNothing) {
    EXPECT_FALSE(decode(KeyRecord{false, 0x41, 0x1E, u'a', 0}));
    // A key press without a character must give no input at all here, not Unmappable.
    EXPECT_FALSE(decode(KeyRecord{true, 0x12, 0x38, 0, 0x0002}));  // Alt alone
    EXPECT_FALSE(decode(KeyRecord{true, 0x10, 0x2A, 0, 0x0010}));  // Shift alone
}

TEST(WindowsConsoleKeys, ASurrogatePairIsOneCharacter) {
    char16_t pending = 0;
    // The high half yields nothing by itself; 0xD83D and 0xDE00 together make U+1F600, so the pair
    // gives one Unmappable, not two.
    EXPECT_FALSE(windows::inputFromRecord(KeyRecord{true, 0, 0, 0xD83D, 0}, pending));
    const auto input = windows::inputFromRecord(KeyRecord{true, 0, 0, 0xDE00, 0}, pending);
    ASSERT_TRUE(input);
    EXPECT_EQ(input->kind, InputKind::Unmappable);
    // A half left behind could be joined to the next record's character.
    EXPECT_EQ(pending, 0);
}

}  // namespace
