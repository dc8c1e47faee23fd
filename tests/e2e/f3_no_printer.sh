#!/usr/bin/env bash
# A hard copy with no printer: "Device unavailable", and the slot file is still intact.
source "$(dirname "$0")/lib.sh"

use_demo
cp -r "$RUN" "$WORK/before"
start_program "BOOTMENU_LPT1=$WORK/no-such-port/lpt1"
wait_for_text 'm a k e' || fail "no main menu"

keys Down Down F3
wait_for_text 'Are You sure' || fail "no confirmation"
text y; keys Enter
wait_for_text 'selection reads' || fail "no description screen"
text y; keys Enter
wait_for_text 'add reconfiguration' || fail "no replacement entry"
text "Never stored"; keys Enter
wait_for_text 'This is your old Config.sys file' || fail "no config review"
text y; keys Enter
wait_for_text 'hardcopy before rewriting' || fail "no hard-copy question"
text y; keys Enter
wait_for_text 'Device unavailable in module BOOTMENU' || fail "no failure report"
screen | grep -q 'Start writing' && fail "the rewrite started without the hard copy"
wait_for_text 'Hit any key to return to system' || fail "no closing prompt"
sleep 0.5
keys x
expect_status 1
diff -r "$WORK/before" "$RUN" >/dev/null || fail "files changed: $(diff -r "$WORK/before" "$RUN")"
expect_sane_terminal
pass
