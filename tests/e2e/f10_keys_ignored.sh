#!/usr/bin/env bash
# Keys pressed during F10 do nothing: the slot highlighted at F10 is applied, no other action
# runs, and nothing typed reaches the shell afterwards.
source "$(dirname "$0")/lib.sh"
use_demo
start_program
wait_for_text 'm a k e  y o u r' || fail "no menu"
keys Down Down Down
wait_for_highlight 4
keys F10 Up F1 F3 x y z
expect_status 0
cmp "$RUN/syscfg.004" "$DRIVE_C/config.sys" || fail "config.sys is not syscfg.004"
screen | grep -q 'current configuration level' && fail "F1 ran after F10"
# The shell answers a command typed after the keys: anything of them it had been given would
# stand before the command on its line.
text "echo shell-\$((40+2))"
keys Enter
wait_for_text 'shell-42' 5 || fail "the shell does not answer"
screen | grep -q xyz && fail "keys reached the shell"
pass
