#!/usr/bin/env bash
# F1 on a drive C where a killed switch left its pair marked whole (both copies ready, the old
# files under second names): the pair is put in place before it is read, F1 reports the new
# config.sys, and the line below the report says what was done.
source "$(dirname "$0")/lib.sh"
use_demo
printf 'REM Games, with EMS\r\nFILES=30\r\n' >"$DRIVE_C/.bootmenu~config.sys.ready-2-2"
printf '@ECHO OFF\r\n' >"$DRIVE_C/.bootmenu~autoexec.bat.ready-1-2"
ln "$DRIVE_C/config.sys" "$DRIVE_C/.bootmenu~config.sys.old"
start_program
wait_for_text 'm a k e  y o u r' || fail "no menu"
keys F1
expect_status 0
# The line below the report may take two rows and move the report up by one: the screen is
# read as one text without its spaces.
screen_text() { for r in $(seq 1 25); do row "$r"; done | tr -d ' \n'; }
reported() { screen_text | grep -qF "Thecurrentconfigurationlevelisfor:REMGames"; }
eventually reported || fail "F1 does not report the new config.sys"
screen_text | grep -qF 'finished(autoexec.batandconfig.sysputinplace)' ||
    fail "the finished switch is not told"
[ "$(ls -A "$DRIVE_C" | tr '\n' ' ')" = "autoexec.bat config.sys " ] ||
    fail "drive C holds: $(ls -A "$DRIVE_C" | tr '\n' ' ')"
pass
