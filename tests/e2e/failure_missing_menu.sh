#!/usr/bin/env bash
# Without bootmenu.da$ the program ends with the failure report, waits for a key, exits 1.
source "$(dirname "$0")/lib.sh"
use_demo
rm "$RUN/bootmenu.da\$"
start_program
wait_for_text 'Hit any key to return to system' || fail "no report"
screen | grep -Eq '^File not found in module BOOTMENU at address [0-9A-F]{4}:[0-9A-F]{4} *$' \
    || fail "the report line"
report=$(screen | grep -n '^File not found' | cut -d: -f1)
expect_row $((report + 1)) ""
expect_row $((report + 2)) "Hit any key to return to system"
[ -s "$WORK/status" ] && fail "the report must wait for a key"
press_until_exit
expect_status 1
expect_sane_terminal
pass
