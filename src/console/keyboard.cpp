#include "console/keyboard.hpp"

#include <algorithm>
#include <array>

#include "console/colours.hpp"
#include "console/console.hpp"
#include "console/failure.hpp"
#include "console/screen.hpp"
#include "platform/stop_request.hpp"

namespace console {
namespace {

// The keys behind the nine events, in the order of Trap.
constexpr std::array<Key, 9> kTrapKeys{
    platform::extended(platform::scan::kF1),   platform::extended(platform::scan::kF2),
    platform::extended(platform::scan::kF3),   platform::extended(platform::scan::kF4),
    platform::extended(platform::scan::kF10),  platform::extended(platform::scan::kUp),
    platform::extended(platform::scan::kLeft), platform::extended(platform::scan::kRight),
    platform::extended(platform::scan::kDown),
};

std::size_t indexOf(Trap trap) {
    return static_cast<std::size_t>(trap);
}

// Sorts one input from the terminal: an armed key marks its event, another key joins the
// type-ahead (the bell says when that is full).
void sortInput(Console& con, const platform::Input& input) {
    switch (input.kind) {
        case platform::InputKind::None:
            return;
        case platform::InputKind::Hangup:
            // Noted for every loop; while a hold is in force (F10's pair) the end waits.
            platform::requestStop();
            if (!platform::stopRequested()) {
                return;
            }
            throw Failure(Ending::Hangup);
        case platform::InputKind::Unmappable:
            bell(con);
            return;
        case platform::InputKind::Key:
            if (notePress(con, input.key)) {
                return;
            }
            if (con.keys.typeAhead.size() >= kTypeAheadCapacity) {
                bell(con);
                return;
            }
            con.keys.typeAhead.push_back(input.key);
            return;
    }
}

}  // namespace

void pumpKeys(Console& con) {
    // A full type-ahead stops the reading: what comes after stays with the terminal, which
    // holds back whoever writes to it (a paste), instead of being dropped here.
    while (con.keys.typeAhead.size() < kTypeAheadCapacity) {
        const platform::Input input = con.platform.readKey(0);
        sortInput(con, input);
        if (input.kind == platform::InputKind::None || input.kind == platform::InputKind::Hangup) {
            return;  // nothing more, or a hang-up that a hold defers
        }
    }
}

std::optional<Key> pollKey(Console& con) {
    pumpKeys(con);
    if (con.keys.typeAhead.empty()) {
        return std::nullopt;
    }
    const Key key = con.keys.typeAhead.front();
    con.keys.typeAhead.pop_front();
    return key;
}

Key waitKey(Console& con) {
    present(con);
    while (con.keys.typeAhead.empty()) {
        sortInput(con, con.platform.readKey(-1));
    }
    const Key key = con.keys.typeAhead.front();
    con.keys.typeAhead.pop_front();
    return key;
}

void discardTypeAhead(Console& con) {
    con.platform.discardInput();
    con.keys.typeAhead.clear();
}

void bell(Console& con) {
    con.platform.bell();
}

void arm(Console& con, Trap trap) {
    con.keys.armed[indexOf(trap)] = true;
}

void disarm(Console& con, Trap trap) {
    const std::size_t i = indexOf(trap);
    con.keys.armed[i] = false;
    con.keys.marked[i] = false;
    auto& queue = con.keys.queue;
    queue.erase(std::remove(queue.begin(), queue.end(), trap), queue.end());
}

bool isArmed(const Console& con, Trap trap) {
    return con.keys.armed[indexOf(trap)];
}

bool notePress(Console& con, Key key) {
    const auto found = std::find(kTrapKeys.begin(), kTrapKeys.end(), key);
    if (found == kTrapKeys.end()) {
        return false;
    }
    const auto i = static_cast<std::size_t>(found - kTrapKeys.begin());
    if (!con.keys.armed[i]) {
        return false;
    }
    if (!con.keys.marked[i]) {
        con.keys.marked[i] = true;
        con.keys.queue.push_back(static_cast<Trap>(i));
    }
    return true;
}

Trap waitEvent(Console& con) {
    // Presses are read one at a time here, so that each one can be handled before the next
    // is sorted: a key repeated while the menu waits is not taken for a press during a move.
    con.platform.present(composeFrame(con));
    while (con.keys.queue.empty()) {
        sortInput(con, con.platform.readKey(-1));
    }
    const Trap trap = con.keys.queue.front();
    con.keys.queue.pop_front();
    con.keys.marked[indexOf(trap)] = false;
    return trap;
}

void keyPause(Console& con) {
    setColours(con, colour::kYellow, colour::kBlue);
    centreLine(con, kRows, " Press a key to continue ", End::Stay);
    waitKey(con);
    setColours(con, colour::kBlack, colour::kLightGrey);
    clearScreen(con);
}

}  // namespace console
