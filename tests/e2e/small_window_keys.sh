#!/usr/bin/env bash
# At 80x24 (most terminals' size, and tmux with its status line) the notice says how to
# leave, and F1, Esc and Ctrl+C each end the program with the terminal as it was before:
# the same stty settings, the notice gone, the shell working.
source "$(dirname "$0")/lib.sh"
use_demo
ROWS=24 start_shell
for key in F1 Escape C-c; do
    rm -f "$WORK/status"
    run_in_shell "stty -g > '$WORK/stty.before'"
    expect_status 0
    run_program
    wait_for_text 'F1 or Esc quits' 5 || fail "[$key] the notice does not say how to leave"
    wait_for_text '80 x 24' 1 || fail "[$key] the notice does not give the window's size"
    keys "$key"
    expect_status 1
    screen | grep -q 'F1 or Esc quits' && fail "[$key] the notice stayed after the end"
    rm -f "$WORK/status"
    run_in_shell "stty -g > '$WORK/stty.after'"
    expect_status 0
    cmp -s "$WORK/stty.before" "$WORK/stty.after" ||
        fail "[$key] stty: $(cat "$WORK/stty.before") before, $(cat "$WORK/stty.after") after"
    expect_sane_terminal
done
pass
