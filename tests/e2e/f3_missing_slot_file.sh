#!/usr/bin/env bash
# A slot without its syscfg.NNN: the review ends the program with "File not found" before any
# question, and the menu file is unchanged.
source "$(dirname "$0")/lib.sh"

use_demo
rm "$RUN/syscfg.003"
cp -r "$RUN" "$WORK/before"
start_program
wait_for_text 'm a k e' || fail "no main menu"

keys Down Down F3
wait_for_text 'Are You sure' || fail "no confirmation"
text y; keys Enter
wait_for_text 'selection reads' || fail "no description screen"
text y; keys Enter
wait_for_text 'add reconfiguration' || fail "no replacement entry"
text "Never stored"; keys Enter
wait_for_text 'File not found in module BOOTMENU at address [0-9A-F]{4}:[0-9A-F]{4}' ||
    fail "no failure report"
screen | grep -q 'for rewrite' && fail "the review was shown"
wait_for_text 'Hit any key to return to system' || fail "no closing prompt"
sleep 0.5
keys x
expect_status 1
diff -r "$WORK/before" "$RUN" >/dev/null || fail "files changed: $(diff -r "$WORK/before" "$RUN")"
expect_sane_terminal
pass
