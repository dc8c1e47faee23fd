#!/usr/bin/env bash
# F10 on slot 13 copies its pair of files onto the system's drive C through cmd.exe, byte for
# byte, shows the progress lines and ends with status 0.
source "$(dirname "$0")/lib.sh"
use_demo
start_program
wait_for_text 'm a k e  y o u r' || fail "no menu"
keys Down Down Right
wait_for_highlight 13
keys F10
expect_status 0 30
cmp "$RUN/sysexec.013" "$DRIVE_C/autoexec.bat" || fail "autoexec.bat is not sysexec.013"
cmp "$RUN/syscfg.013" "$DRIVE_C/config.sys" || fail "config.sys is not syscfg.013"
row 12 | grep -q 'Configuring system for' || fail "no heading: [$(row 12)]"
row 14 | grep -q 'Reconfiguring .*Autoexec.bat' || fail "no first progress line: [$(row 14)]"
row 16 | grep -q 'Reconfiguring .*Config.sys' || fail "no second progress line: [$(row 16)]"
pass
