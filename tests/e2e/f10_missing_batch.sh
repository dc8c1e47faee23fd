#!/usr/bin/env bash
# A slot without sysexec.NNN leaves autoexec.bat as it was and still copies config.sys; a
# description of 60 characters is applied all the same.
source "$(dirname "$0")/lib.sh"
use_demo
long='Sixty characters of description for slot two: wrapping on...'
[ ${#long} -eq 60 ] || fail "the description must be 60 characters, not ${#long}"
sed -i "2s/.*/$long\r/" "$RUN/bootmenu.da\$"
rm "$RUN/sysexec.002"
cp "$DRIVE_C/autoexec.bat" "$WORK/autoexec.before"
apply_from_menu 2 Down
cmp "$WORK/autoexec.before" "$DRIVE_C/autoexec.bat" || fail "autoexec.bat changed"
cmp "$RUN/syscfg.002" "$DRIVE_C/config.sys" || fail "config.sys is not syscfg.002"
screen | grep -q 'Configuring system for Sixty' || fail "the heading"
pass
