#include "console/keyboard.hpp"

#include <gtest/gtest.h>

#include "console/console.hpp"
#include "console/failure.hpp"
#include "console/screen.hpp"
#include "platform/fake/fake_platform.hpp"

namespace {

using console::Trap;
using platform::extended;
using platform::ordinary;
namespace scan = platform::scan;

struct Fixture {
    platform::FakePlatform machine;
    console::Console con{machine};
    Fixture() {
        for (Trap t : console::kTrapOrder) {
            console::arm(con, t);
        }
    }
};

TEST(KeyEvents, OnePendingMarkPerKeyInArrivalOrder) {
    Fixture f;
    f.machine.type("down f2 down up f2");
    EXPECT_EQ(console::waitEvent(f.con), Trap::Down);
    // The rest arrives while the Down is handled: the second F2 finds F2 marked and is dropped.
    console::pumpKeys(f.con);
    EXPECT_EQ(console::waitEvent(f.con), Trap::F2);
    EXPECT_EQ(console::waitEvent(f.con), Trap::Down);
    EXPECT_EQ(console::waitEvent(f.con), Trap::Up);
    EXPECT_TRUE(f.con.keys.queue.empty());
}

TEST(KeyEvents, PressesDuringAHandlingGiveOneHeldEvent) {
    Fixture f;
    f.machine.type("down");
    ASSERT_EQ(console::waitEvent(f.con), Trap::Down);
    // Three presses of the key being handled: one is remembered, the others are dropped.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(console::notePress(f.con, extended(scan::kDown)));
    }
    EXPECT_EQ(f.con.keys.queue.size(), 1u);
    f.machine.type("up");
    EXPECT_EQ(console::waitEvent(f.con), Trap::Down);
    EXPECT_EQ(console::waitEvent(f.con), Trap::Up);
}

TEST(KeyEvents, WaitingReadsOnePressAtATime) {
    // Repeated presses that reach the terminal together while the menu waits are all handled.
    Fixture f;
    f.machine.type("down down down");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(console::waitEvent(f.con), Trap::Down) << i;
    }
    EXPECT_EQ(f.machine.pendingKeys(), 0u);
}

TEST(KeyEvents, ArmedKeysNeverReachTheTypeAhead) {
    platform::FakePlatform machine;
    console::Console con(machine);
    console::arm(con, Trap::F1);
    machine.type("f1 a f2");
    EXPECT_EQ(console::waitKey(con), ordinary('a'));
    EXPECT_EQ(console::waitKey(con), extended(scan::kF2));  // F2 is not armed here
    EXPECT_EQ(con.keys.queue.size(), 1u);
}

TEST(KeyEvents, DisarmDropsThePendingMarkAndFreesTheKey) {
    Fixture f;
    ASSERT_TRUE(console::notePress(f.con, extended(scan::kF10)));
    console::disarm(f.con, Trap::F10);
    EXPECT_TRUE(f.con.keys.queue.empty());
    EXPECT_FALSE(console::notePress(f.con, extended(scan::kF10)));
    console::arm(f.con, Trap::F10);
    console::arm(f.con, Trap::F10);  // arming twice changes nothing
    EXPECT_TRUE(console::notePress(f.con, extended(scan::kF10)));
    EXPECT_EQ(f.con.keys.queue.size(), 1u);
}

TEST(KeyEvents, HangupEndsAnyWait) {
    Fixture f;  // an empty script is a terminal that has gone away
    EXPECT_THROW(console::waitEvent(f.con), console::Failure);
}

TEST(KeyPause, ArmedKeysDoNotEndItButOthersDo) {
    Fixture f;
    f.machine.type("up f4 home");
    console::keyPause(f.con);
    EXPECT_EQ(f.con.keys.queue.size(), 2u);  // Up and F4 are held for the menu
    EXPECT_EQ(f.machine.pendingKeys(), 0u);
    // The prompt stood on row 25 from column 28 while it waited; then the screen was cleared.
    EXPECT_EQ(f.machine.lastFrame.at(25, 28).ch, ' ');
    EXPECT_EQ(f.machine.lastFrame.at(25, 29).ch, 'P');
    EXPECT_EQ(f.machine.lastFrame.at(25, 29).colour, (platform::Colour{14, 1}));
    EXPECT_EQ(f.con.screen.colour, (platform::Colour{0, 7}));
    EXPECT_EQ(f.con.screen.at(25, 29).ch, ' ');
    EXPECT_EQ(f.con.screen.at(25, 29).colour, (platform::Colour{0, 7}));
}

// A paste longer than the type-ahead: reading stops while it is full, so the rest waits with
// the terminal and every keystroke arrives, in order, without the bell.
TEST(TypeAhead, APasteLongerThanTheTypeAheadWaitsInsteadOfBeingDropped) {
    platform::FakePlatform machine;
    console::Console con(machine);
    std::string pasted;
    for (std::size_t i = 0; i < 3 * console::kTypeAheadCapacity; ++i) {
        pasted += static_cast<char>('a' + i % 26);
    }
    machine.typeText(pasted);
    EXPECT_EQ(static_cast<char>(console::waitKey(con).code), 'a');
    console::pumpKeys(con);
    EXPECT_EQ(con.keys.typeAhead.size(), console::kTypeAheadCapacity);
    EXPECT_GT(machine.pendingKeys(), 0u);
    std::string read = "a";
    while (read.size() < pasted.size()) {
        read += static_cast<char>(console::waitKey(con).code);
        console::pumpKeys(con);
    }
    EXPECT_EQ(read, pasted);
    EXPECT_EQ(machine.bells, 0);
}

// Only where something must read on past a full type-ahead (the menu waiting for its armed
// keys) is a keystroke refused with the bell; the armed key still acts.
TEST(TypeAhead, TheMenuRefusesKeysThatCannotBeReadAndStillSeesItsKeys) {
    platform::FakePlatform machine;
    console::Console con(machine);
    console::arm(con, console::Trap::F10);
    machine.typeText(std::string(console::kTypeAheadCapacity, 'k'));
    machine.type("x y f10");
    EXPECT_EQ(console::waitEvent(con), console::Trap::F10);
    EXPECT_EQ(con.keys.typeAhead.size(), console::kTypeAheadCapacity);
    EXPECT_EQ(machine.bells, 2);
}

}  // namespace
