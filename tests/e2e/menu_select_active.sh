#!/usr/bin/env bash
# --select active (or BOOTMENU_SELECT=active) opens the menu on the slot in force, and the
# menu comes back on it after F2; without it, and with a pair no slot holds, slot 1.
source "$(dirname "$0")/lib.sh"
use_demo
cp "$RUN/syscfg.013" "$DRIVE_C/config.sys"
cp "$RUN/sysexec.013" "$DRIVE_C/autoexec.bat"

start_program BOOTMENU_SELECT=active
wait_for_text 'm a k e  y o u r' || fail "no menu"
wait_for_highlight 13
keys F2
wait_for_text 'Press a key to continue' || fail "no F2 screen"
keys Enter
wait_for_text 'm a k e  y o u r' || fail "no menu after F2"
wait_for_highlight 13
keys F1
expect_status 0

run_program
wait_for_text 'm a k e  y o u r' || fail "no menu"
wait_for_highlight 1
keys F1
expect_status 0

printf 'REM mine\r\n' >"$DRIVE_C/config.sys"
run_program BOOTMENU_SELECT=active
wait_for_text 'm a k e  y o u r' || fail "no menu"
wait_for_highlight 1
keys F1
expect_status 0
pass
