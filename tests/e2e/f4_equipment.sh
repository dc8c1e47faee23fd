#!/usr/bin/env bash
# F4 shows this machine's equipment summary with the crawling word, then the rebuilt menu. An
# F4 pressed while the summary runs is held and shows the summary once more after the rebuild.
source "$(dirname "$0")/lib.sh"
use_demo
# The word crawls at a quarter of its pace (5 ms a step) so that the case does not take long.
start_program BOOTMENU_TEST_PAUSE_PERCENT=25
wait_for_text 'm a k e  y o u r' || fail "no menu"
pid=$(program_pid) || fail "cannot find the program's process"
[ "$(cat "/proc/$pid/comm" 2>/dev/null)" = bootmenu ] || fail "cannot find the program's process"
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
before=$(cpu_ticks)
started=$(date +%s%N)
keys F4
wait_for_text 'System memory' 5 || fail "no equipment summary"
keys F4
wait_for_text 'Press a key to continue' 10 || fail "the summary does not end in a key pause"
# The word's pauses are spent waiting, not spinning: the animation of 100 steps of 5 ms takes
# a small part of that in processor time.
elapsed_ms=$(( ($(date +%s%N) - started) / 1000000 ))
used_ms=$(( ($(cpu_ticks) - before) * 1000 / $(getconf CLK_TCK) ))
[ "$elapsed_ms" -ge 500 ] || fail "the animation took only $elapsed_ms ms"
[ "$used_ms" -le $((elapsed_ms / 4)) ] || fail "the animation used $used_ms ms of processor time in $elapsed_ms ms"

line() { printf '%*s' "$1" '' | sed "s/ /$2/g"; }
# The word has walked over rows 4 to 20 and left three blanks wherever it went.
row 4 | grep -Eq '^ {14}Sy {3}m {3}mory\.{10} {3}\.{9}[ 0-9]{5} {3}am$' || fail "row 4: $(row 4)"
row 6 | grep -Eq '^ {14}Flop {3}d {4}drives\.{7} {3}\.{7} [1-4]$' || fail "row 6: $(row 6)"
expect_row 16 "$(printf '%14s' '')V   o type....   .   $(line 14 .)   lor graphics"
row 16 | grep -q bug && fail "the word is still on the screen"
# Labels light grey, values yellow, all on blue.
[ "$(fg_row 4 | cut -c15-16,50-54)" = "77eeeee" ] || fail "row 4 colours: $(fg_row 4)"
[ "$(fg_row 16 | cut -c53-64)" = "$(line 12 e)" ] || fail "row 16 colours: $(fg_row 16)"
for r in 1 4 16 24; do
    [ "$(bg_row "$r")" = "$(line 80 1)" ] || fail "row $r background: $(bg_row "$r")"
done

# A key ends the pause; the menu is rebuilt and the held F4 shows the summary again.
keys Space
wait_for_text 'bug' 5 || fail "the held F4 did not show the summary once more"
wait_for_text 'Press a key to continue' 10 || fail "the second summary does not end in a key pause"
keys Space
wait_for_text 'm a k e  y o u r' || fail "no menu after the second summary"
wait_for_highlight 1
[ "$(text_fg 10 | cut -c5-29)" = "$(text_fg 10 F | cut -c5-29)" ] && [ "$(text_fg 10 | cut -c7)" = F ] || fail "slot 1 is not highlighted: $(fg_row 10)"
# Nothing more is held: the program waits for a key, and a Down typed now moves the highlight
# on the menu (a held F4 would show the summary first, and the Down would end its key pause).
program_waits() { waiting_for_input "$pid"; }
eventually program_waits 5 || fail "the program is not waiting for a key"
keys Down
wait_for_highlight 2
screen | grep -q 'System memory' && fail "the summary came a third time"

keys F1
expect_status 0
pass
