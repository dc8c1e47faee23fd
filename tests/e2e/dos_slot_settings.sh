#!/usr/bin/env bash
# A slot's own DOSBox settings: the restart program adds dosbox.NNN.conf after the user's
# configuration, and DOSBox runs the switched AUTOEXEC.BAT with them (it writes what its
# configuration says of EMS); a slot without the file runs with the user's settings alone.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_dos.sh"
use_demo
# The user's own configuration says nothing of EMS, so DOSBox's default (true) stands.
mkdir -p "$WORK/.dosbox"
printf '[dos]\nxms=true\n' >"$WORK/user.conf"
for slot in 2 3 13; do
    printf '@echo off\r\nconfig -get dos ems> EMS.TXT\r\n' >"$RUN/sysexec.$(printf %03d "$slot")"
done
printf '[dos]\nems=false\n' >"$RUN/dosbox.002.conf"
printf '[dos]\nems=true\n' >"$RUN/DOSBOX.003.CONF"
rm -f "$RUN/dosbox.013.conf"
for want in "2 false" "3 true" "13 true"; do
    read -r slot ems <<<"$want"
    rm -f "$DRIVE_C/EMS.TXT"
    status=0
    (cd "$RUN" && env "${DOS_ENV[@]}" DOSBOX_CONF="$WORK/user.conf" BOOTMENU_DRIVE_C="$DRIVE_C" \
        BOOTMENU_RESTART="$DOS_RESTART" "$BIN" --apply "$slot" </dev/null >"$WORK/out" 2>&1) ||
        status=$?
    [ "$status" = 0 ] || fail "slot $slot: status $status: $(cat "$WORK/out")"
    got=$(tr -d '\r' <"$DRIVE_C/EMS.TXT" 2>/dev/null)
    [ "$got" = "$ems" ] || fail "slot $slot: DOSBox saw ems=[$got], not $ems: $(cat "$WORK/out")"
    if [ "$slot" = 3 ]; then
        grep -q "With DOSBox's settings of DOSBOX.003.CONF" "$WORK/out" || fail "not said"
    fi
done
pass
