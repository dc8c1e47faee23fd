#!/usr/bin/env bash
# F10 over a config.sys that no slot holds (edited by hand) copies it to c:\config.bak first
# and says so on the screen, in the progress lines' yellow; the demo's autoexec.bat, which a
# slot holds, is not copied.
source "$(dirname "$0")/lib.sh"
use_demo
printf 'DEVICE=C:\\CDROM\\CDROM.SYS\r\n' >>"$DRIVE_C/config.sys"
cp "$DRIVE_C/config.sys" "$WORK/edited.sys"
apply_from_menu 2 Down
cmp -s "$WORK/edited.sys" "$DRIVE_C/config.bak" || fail "config.bak is not the edited config.sys"
[ ! -e "$DRIVE_C/autoexec.bak" ] || fail "autoexec.bak made for an autoexec.bat a slot holds"
cmp -s "$RUN/syscfg.002" "$DRIVE_C/config.sys" || fail "slot 2 not applied"
wait_for_text 'Kept the start-up file no slot held as c:\\config\.bak' 5 \
    || fail "no word about the kept file"
pass
