#!/usr/bin/env bash
# The command-line forms' output on Wine's console: code page 437 text shows with its own
# glyphs (written as the console's characters, not through the ANSI code page), and so does a
# description typed with an accent.
source "$(dirname "$0")/lib.sh"
use_demo
printf 'REM \xb0\xb1\xb2 \xc9\xcd\xbb \x82\r\n' >"$RUN/sysexec.003"
ARGS="--show 3" start_program
wait_for_text 'REM ░▒▓ ╔═╗ é' || fail "the glyphs are not code page 437's: $(screen)"
expect_status 0
stop_server
rm -f "$WORK/status"
SESSION="$SESSION-describe"
BEFORE="clear; wine '$BIN' --describe 5 'Café ½'" ARGS="--list" start_program
wait_for_text '5 +Café ½' || fail "the description is not shown as typed: $(screen)"
expect_status 0
pass
