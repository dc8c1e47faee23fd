#!/usr/bin/env bash
# The menu under Wine: the box in code page 437 glyphs, its colours, and the highlight moved by
# the arrow keys (virtual keys of the console); Ctrl+C does not end it; F1 quits with status 0.
source "$(dirname "$0")/lib.sh"
use_demo
start_program
wait_for_text 'm a k e  y o u r' || fail "no menu"
row 1 | grep -q '^╔══*╗$' || fail "the box's corner is not the double-line glyph: [$(row 1)]"
row 25 | grep -q '^↑→↓← to select, \[F1\] to quit, \[F2\] √ environment' || fail "key line: [$(row 25)]"
# Bright cyan on blue for the box, bright green for the prompt line.
[ "$(fg_row 1 | cut -c1-3)" = bbb ] || fail "box colour: $(fg_row 1)"
[ "$(bg_row 1 | cut -c1-3)" = 111 ] || fail "box background: $(bg_row 1)"
[ "$(fg_row 8 | cut -c22)" = a ] || fail "prompt colour: $(fg_row 8)"
wait_for_highlight 1
keys Down Down Right
wait_for_highlight 13
slot_highlighted 1 && fail "slot 1 is still highlighted"
keys Left Up
wait_for_highlight 2
# Ctrl+C is the break key (a key record, or the console's control handler where the console
# sends it there): the menu has no use for it, and the program goes on.
keys C-c
sleep 0.5
[ -s "$WORK/status" ] && fail "Ctrl+C ended the program"
keys Down
wait_for_highlight 3
keys F1
expect_status 0
wait_for_text 'The current configuration level is for:' 5 || fail "no report after F1"
pass
