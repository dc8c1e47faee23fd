#!/usr/bin/env bash
# Answers at the F3 confirmation: "yes" goes back to the menu with nothing changed, "N" quits
# with the report.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_f3.sh"

use_demo
f3_start

keys Down F3
wait_for_text 'Are You sure' || fail "no confirmation"
text yes; keys Enter
wait_for_text 'm a k e' || fail "no menu after \"yes\""
diff -r "$WORK/before" "$RUN" >/dev/null || fail "files changed after \"yes\""

keys F3
wait_for_text 'Are You sure' || fail "no confirmation"
text y; keys Enter
wait_for_text 'selection reads' || fail "no description screen"
expect_row 10 '         Your first selection reads . . . "Standard DOS 6 set-up"'
text x; keys Enter
wait_for_text 'm a k e' || fail "no menu after \"x\""
diff -r "$WORK/before" "$RUN" >/dev/null || fail "files changed after \"x\""

keys F3
wait_for_text 'Are You sure' || fail "no confirmation"
text N; keys Enter
wait_for_text 'The current configuration level is for:' || fail "no quit report"
expect_row 14 '                             REM Standard DOS 6 set-up'
expect_status 0
diff -r "$WORK/before" "$RUN" >/dev/null || fail "files changed after \"N\""
expect_sane_terminal
pass
