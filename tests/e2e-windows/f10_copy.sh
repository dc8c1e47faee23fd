#!/usr/bin/env bash
# F10 on slot 13 copies its pair of files onto the system's drive C byte for byte, shows the
# progress lines and ends with status 0, with no COMSPEC in the environment: the program's
# own interpreter carries the copies out, and no other program is started.
source "$(dirname "$0")/lib.sh"
# Wine builds COMSPEC from the prefix's registry, whatever the caller's environment says.
KEY='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
restore_comspec() {
    wine reg add "$KEY" /v COMSPEC /t REG_EXPAND_SZ /d '%SystemRoot%\system32\cmd.exe' /f \
        </dev/null >/dev/null 2>&1
    e2e_cleanup
}
trap restore_comspec EXIT
wine reg delete "$KEY" /v COMSPEC /f </dev/null >/dev/null 2>&1 || fail "cannot remove COMSPEC"
use_demo
start_program
wait_for_text 'm a k e  y o u r' || fail "no menu"
keys F2
wait_for_text 'Press a key to continue' 20 || fail "no environment screen"
screen | grep -q 'Command.com Specification is.' && fail "COMSPEC is still set"
keys Enter
wait_for_text 'm a k e  y o u r' 20 || fail "not back at the menu"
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
