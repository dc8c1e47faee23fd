#!/usr/bin/env bash
# Ctrl+C while a slot file is being rewritten: "*Break*", the closing prompt, exit status 1,
# and the old slot file and menu file byte for byte.
source "$(dirname "$0")/lib.sh"

use_demo
cp -r "$RUN" "$WORK/before"
start_program
wait_for_text 'm a k e' || fail "no main menu"

keys Down Down F3
wait_for_text 'Are You sure' || fail "no confirmation"
text y; keys Enter
wait_for_text 'selection reads' || fail "no description screen"
text y; keys Enter
wait_for_text 'add reconfiguration' || fail "no replacement entry"
text "Broken edit"; keys Enter
wait_for_text 'This is your old Config.sys file' || fail "no config review"
text y; keys Enter
wait_for_text 'hardcopy before rewriting' || fail "no hard-copy question"
text n; keys Enter
wait_for_text 'Line  1 :' || fail "no first numbered line"
text "FILES=40"; keys Enter
wait_for_text 'Line  2 :' || fail "no second numbered line"
text "BUF"; keys C-c
wait_for_text 'Line  2 :  BUF\*Break\*' || fail "no *Break* behind the text"
wait_for_text 'Hit any key to return to system' || fail "no closing prompt"
sleep 0.5
keys x
expect_status 1
diff -r "$WORK/before" "$RUN" >/dev/null || fail "files changed: $(diff -r "$WORK/before" "$RUN")"
expect_sane_terminal
pass
