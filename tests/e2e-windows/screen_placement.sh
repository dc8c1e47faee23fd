#!/usr/bin/env bash
# Where the screen goes under Wine. A failure before the menu (no bootmenu.da$) is printed
# below what the shell showed, which stays; in a window larger than 80x25 the menu is in the
# top-left corner and nothing of the shell's text stays beside or below it.
source "$(dirname "$0")/lib.sh"
use_demo
rm "$RUN/bootmenu.da\$"
BEFORE="echo shell-output-above" start_program
wait_for_text 'Hit any key to return to system' || fail "no report"
first=$(screen | grep -n '^shell-output-above' | head -1 | cut -d: -f1)
[ -n "$first" ] || fail "what the shell showed is gone: $(screen)"
report=$(screen | grep -n 'File not found' | head -1 | cut -d: -f1)
[ -n "$report" ] && [ "$report" -gt "$first" ] || fail "the report is not below the shell's text: $(screen)"
press_until_exit
expect_status 1
stop_server

use_demo
rm -f "$WORK/status"
SESSION="$SESSION-wide"
filler=$(printf 'q%.0s' {1..100})
COLS=100 ROWS=30 BEFORE="for i in \$(seq 30); do echo $filler; done" start_program
wait_for_text 'm a k e  y o u r' || fail "no menu"
wait_for_highlight 1
row 1 | grep -q '^╔══*╗ *$' || fail "the menu is not in the top-left corner: [$(row 1)]"
screen | grep -q qqq && fail "the shell's text stays beside or below the menu: $(screen)"
keys F1
expect_status 0
pass
