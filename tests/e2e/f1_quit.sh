#!/usr/bin/env bash
# F1 leaves the report of the active configuration on the screen and the shell below it.
source "$(dirname "$0")/lib.sh"
use_demo
printf 'REM Games, with EMS\r\nFILES=30\r\n' > "$DRIVE_C/config.sys"
start_program
wait_for_text 'm a k e  y o u r' || fail "no menu"
keys F1
expect_status 0
expect_row 10 "                   The current configuration level is for:"
expect_row 14 "                             REM Games"
row 13 | grep -q . && fail "row 13 should be empty"
# The shell's prompt continues on row 24, where the program left its cursor.
wait_for_text '^\$ *$' 5 || fail "no prompt"
[ "$(row 24 | sed 's/ *$//')" = '$' ] || fail "the prompt should be on row 24: [$(row 24)]"
[ "$(fg_row 14 | cut -c30)" = 7 ] || fail "the report is light grey"
expect_sane_terminal
pass
