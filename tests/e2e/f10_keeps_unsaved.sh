#!/usr/bin/env bash
# F10 over start-up files that no slot holds (config.sys edited by hand) copies them to
# c:\autoexec.bak and c:\config.bak first, and says so once the terminal is back; F10 over a
# pair that a slot holds keeps nothing.
source "$(dirname "$0")/lib.sh"
use_demo
printf 'DEVICE=C:\\CDROM\\CDROM.SYS\r\n' >>"$DRIVE_C/config.sys"
cp "$DRIVE_C/config.sys" "$WORK/edited.sys"
cp "$DRIVE_C/autoexec.bat" "$WORK/edited.bat"
apply_from_menu 2 Down
cmp -s "$WORK/edited.sys" "$DRIVE_C/config.bak" || fail "config.bak is not the edited config.sys"
cmp -s "$WORK/edited.bat" "$DRIVE_C/autoexec.bak" || fail "autoexec.bak"
cmp -s "$RUN/syscfg.002" "$DRIVE_C/config.sys" || fail "slot 2 not applied"
wait_for_text 'Kept the start-up files no slot held as c:\\autoexec\.bak and c:\\config\.bak' 5 \
    || fail "no word about the kept files"
pass
