#!/usr/bin/env bash
# --apply writes slot 3 onto a card (a loop device over a partitioned hard disk); DOSBox, started
# by the restart program on the card's raw bytes, runs the switched AUTOEXEC.BAT, which leaves
# its mark.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_dos.sh"
[ "$(id -u)" = 0 ] || { echo "SKIP: loop devices need root"; exit 77; }
use_demo
write_marking_batch "$RUN/sysexec.003" 3
image=$WORK/card.img
make_hard_disk "$image" || fail "could not make the disk"
LOOP=$(losetup -f --show "$image" 2>/dev/null) || { echo "SKIP: no loop device can be made"; exit 77; }
trap 'losetup -d "$LOOP"; e2e_cleanup' EXIT

# The restart program boots the bytes behind the device (DOSBox mounts files, not devices).
cat >"$WORK/restart.sh" <<SCRIPT
#!/bin/sh
BOOTMENU_DRIVE_C='$image' exec '$DOS_RESTART' "\$@"
SCRIPT
chmod +x "$WORK/restart.sh"

status=0
(cd "$RUN" && env "${DOS_ENV[@]}" BOOTMENU_DRIVE_C="$LOOP" BOOTMENU_RESTART="$WORK/restart.sh" \
    "$BIN" --apply 3 </dev/null >"$WORK/out" 2>&1) || status=$?
[ "$status" = 0 ] || fail "status $status: $(cat "$WORK/out")"
image_tool mtype -i "$image@@32256" ::AUTOEXEC.BAT | cmp - "$RUN/sysexec.003" ||
    fail "AUTOEXEC.BAT behind $LOOP is not sysexec.003"
mark=$(image_tool mtype -i "$image@@32256" ::MARKER.TXT 2>/dev/null | tr -d '\r')
[ "$mark" = "BOOTED SLOT 3" ] || fail "DOSBox left no mark (got [$mark]): $(cat "$WORK/out")"
pass
