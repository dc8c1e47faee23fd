#!/usr/bin/env bash
# The arrow keys move the highlight with their wrap rules; exactly one entry blinks.
source "$(dirname "$0")/lib.sh"
use_demo
start_program
wait_for_text 'm a k e  y o u r' || fail "no menu"

# Row and column of a slot's number field.
slot_cell() { if [ "$1" -le 10 ]; then echo "$(($1 + 9)) 5"; else echo "$(($1 - 1)) 45"; fi; }
highlight_is() {
    local want=$1 slot r c got
    for slot in $(seq 1 20); do
        read -r r c <<<"$(slot_cell "$slot")"
        got=$(fg_row "$r" | cut -c$((c + 2)))
        if [ "$slot" = "$want" ]; then
            [ "$got" = F ] || { echo "slot $want should be highlighted (got $got)"; return 1; }
        else
            [ "$got" = b ] || { echo "slot $slot should be normal (got $got) with $want selected"; return 1; }
        fi
    done
}
expect_highlight() {
    want_slot=$1
    eventually highlighted_as_wanted >/dev/null || fail "$(highlight_is "$1")"
}
highlighted_as_wanted() { highlight_is "$want_slot"; }

keys Up;    expect_highlight 20   # Up on 1 goes to 20
keys Right; expect_highlight 20   # Right in the right column stays
keys Down;  expect_highlight 1    # Down on 20 goes to 1
keys Down Down Down Down Right; expect_highlight 15
keys Left;  expect_highlight 5    # Left on 15 goes to 5
keys Left Left Left; expect_highlight 5
keys Down Down Down Down Down Down; expect_highlight 11   # Down on 10 goes to 11
# A burst of presses while the menu waits: every one is handled.
keys Down Down Down Down Down
expect_highlight 16

keys F1
expect_status 0
pass
