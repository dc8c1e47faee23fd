#pragma once
// The keyboard: type-ahead, immediate polls, the armed key events and their queue.

#include <optional>

#include "console/console.hpp"

namespace console {

// Reads what the terminal has for the program without waiting and sorts each press: armed
// keys mark their event, everything else joins the type-ahead. Reading stops while the
// type-ahead is full.
void pumpKeys(Console& con);
// An ordinary or extended keystroke from the type-ahead, at once, or nothing.
std::optional<Key> pollKey(Console& con);
// Waits until a keystroke is in the type-ahead and takes it (presents the screen first).
Key waitKey(Console& con);
void discardTypeAhead(Console& con);
void bell(Console& con);

void arm(Console& con, Trap trap);
void disarm(Console& con, Trap trap);
bool isArmed(const Console& con, Trap trap);
// Marks a press of an armed key (at most one pending mark per key); false for another key.
bool notePress(Console& con, Key key);
// Waits for the next marked key at the head of the queue, removes its mark and returns it.
Trap waitEvent(Console& con);

// " Press a key to continue " on row 25, a wait for any key, then a cleared screen in 0 on 7.
void keyPause(Console& con);

}  // namespace console
