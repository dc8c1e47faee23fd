#!/usr/bin/env bash
# The line after the failure report names the directory as the system gives it: a drive C
# whose name holds a non-ASCII letter (UTF-8) is shown as it is, not read as code page 437.
source "$(dirname "$0")/lib.sh"
use_demo
DRIVE_C="$WORK/Ärger"
mkdir "$DRIVE_C"
mv "$WORK/c/autoexec.bat" "$DRIVE_C/"
start_program
wait_for_text 'm a k e  y o u r' || fail "no menu"
keys F1
wait_for_text 'Hit any key to return to system' || fail "no report for F1"
press_until_exit
expect_status 1
wait_for_text "^bootmenu: c:.config.sys: File not found in $DRIVE_C\$" || fail "the directory's name is not as the system gives it"
pass
