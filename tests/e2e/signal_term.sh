#!/usr/bin/env bash
# SIGTERM while the menu waits: the program ends at once (status 1), its last screen stays
# visible and the terminal works normally again.
source "$(dirname "$0")/lib.sh"
use_demo
start_program
wait_for_text 'm a k e  y o u r' || fail "no menu"
program=$(program_pid) || fail "the program's process was not found"
kill -TERM "$program"
expect_status 1
screen | grep -q 'm a k e  y o u r' || fail "the last screen should stay visible"
expect_sane_terminal
pass
