#!/usr/bin/env bash
# Keys pressed during F10 do nothing: the slot highlighted at F10 is applied, no other action
# runs, and nothing typed reaches the shell afterwards.
source "$(dirname "$0")/lib.sh"
use_demo
start_program
wait_for_text 'm a k e  y o u r' || fail "no menu"
keys Down Down Down
sleep 0.3
keys F10 Up F1 F3 x y z
expect_status 0
cmp "$RUN/syscfg.004" "$DRIVE_C/config.sys" || fail "config.sys is not syscfg.004"
screen | grep -q 'current configuration level' && fail "F1 ran after F10"
row 24 | grep -q xyz && fail "keys reached the shell"
pass
