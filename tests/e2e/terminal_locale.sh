#!/usr/bin/env bash
# One locale decision for the screen and for the command line: a description with an é (code
# page 437 0x82) shows the same on the menu and in --list, also for a UTF-8 locale that is not
# installed (decided by its name) and with LC_ALL over LANG.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_terminal.sh"
use_demo
{ printf 'Caf\x82 set-up\r\n'; tail -n +2 "$RUN/bootmenu.da\$"; } >"$WORK/menu"
mv "$WORK/menu" "$RUN/bootmenu.da\$"

for setting in "LANG=de_DE.UTF-8:Café" "LANG=C.UTF-8:Café" "LANG=C:Cafe" \
    "LC_ALL=C LANG=de_DE.UTF-8:Cafe" "LC_ALL= LC_CTYPE=de_DE.UTF-8 LANG=C:Café"; do
    words=${setting%:*} want=${setting##*:}
    listed=$(cd "$RUN" && env -i PATH=/usr/bin:/bin BOOTMENU_DRIVE_C="$DRIVE_C" $words "$BIN" --list | head -1)
    [ "$listed" = "1*  $want set-up" ] || fail "[$words] --list: '$listed', expected $want"
    start_recorded "$words"
    wait_for_text "1\) +$want set-up" || fail "[$words] the menu does not show $want: $(row 10)"
    send_key_of xterm-256color kf1
    expect_status 0
    stop_recording
done
pass
