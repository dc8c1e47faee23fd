#!/usr/bin/env bash
# SIGTSTP from outside while the menu waits: the terminal works normally at the shell's
# prompt while the program is stopped; continued in the background it stops again at the
# terminal, and brought to the foreground it draws its screen again and goes on.
source "$(dirname "$0")/lib.sh"
use_demo
start_program
wait_for_text 'm a k e  y o u r' || fail "no menu"
program=$(program_pid) || fail "the program's process was not found"

kill -TSTP "$program"
# The shell goes on with its command line once the job has stopped (128 + SIGSTOP).
expect_status 147
rm -f "$WORK/status"
text "echo typed-\$((20+1))"
keys Enter
wait_for_text 'typed-21' 5 || fail "the terminal was not put back while the program is stopped"

text "bg"
keys Enter
text "fg; echo \$? > '$WORK/status'"
keys Enter
wait_for_text 'm a k e  y o u r' || fail "the menu was not drawn again after fg"
[ -d "/proc/$program" ] || fail "the program ended when it was brought back"
# Slot 2's number field blinks bright white once it is selected.
highlight_on_slot_2() { [ "$(fg_row 11 | cut -c7)" = F ]; }
keys Down
eventually highlight_on_slot_2 || fail "the menu does not take keys after fg"
keys F1
expect_status 0
expect_sane_terminal
pass
