#!/usr/bin/env bash
# When drive C cannot be written the progress lines are shown and the exit status is 1.
source "$(dirname "$0")/lib.sh"
use_demo
rm -rf "$DRIVE_C"
start_program
wait_for_text 'm a k e  y o u r' || fail "no menu"
keys F10
expect_status 1
screen | grep -q 'Reconfiguring Standard DOS 6 set-up Config.sys' || fail "progress lines"
pass
