#!/usr/bin/env bash
# F10 on slot 3 with DOSBox as the restart program: DOSBox starts on drive C (a folder) and runs
# the AUTOEXEC.BAT just switched in, which leaves its mark; bootmenu's status is DOSBox's.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_dos.sh"
use_demo
write_marking_batch "$RUN/sysexec.003" 3
start_program "${DOS_ENV[@]}" BOOTMENU_RESTART="$DOS_RESTART"
wait_for_text 'm a k e  y o u r' || fail "no menu"
keys Down Down
slot3_highlighted() { [ "$(fg_row 12 | cut -c7)" = F ]; }
eventually slot3_highlighted || fail "slot 3 is not highlighted"
keys F10
expect_status 0 30
cmp "$RUN/sysexec.003" "$DRIVE_C/autoexec.bat" || fail "autoexec.bat is not sysexec.003"
[ -f "$DRIVE_C/MARKER.TXT" ] || fail "DOSBox left no mark: AUTOEXEC.BAT did not run"
[ "$(tr -d '\r' <"$DRIVE_C/MARKER.TXT")" = "BOOTED SLOT 3" ] || fail "wrong mark: $(cat -A "$DRIVE_C/MARKER.TXT")"
pass
