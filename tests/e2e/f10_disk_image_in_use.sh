#!/usr/bin/env bash
# DOSBox running with the image mounted holds it open without any lock: F10 changes nothing,
# ends with status 1, and the line on standard error names DOSBox and its process. F1 still
# reads the image meanwhile.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_image.sh"
source "$(dirname "$0")/lib_dos.sh"
use_demo
make_image
cp "$IMAGE" "$WORK/before.img"
env "${DOS_ENV[@]}" dosbox -noconsole -c "imgmount c \"$IMAGE\" -size 512,63,16,65" \
    >"$WORK/dosbox.out" 2>&1 &
dosbox=$!
trap 'kill $dosbox 2>/dev/null; e2e_cleanup' EXIT
holds_image() { ls -l "/proc/$dosbox/fd" 2>/dev/null | grep -qF "$IMAGE"; }
eventually holds_image 20 || fail "DOSBox did not open the image: $(cat "$WORK/dosbox.out")"

start_program "BOOTMENU_DRIVE_C='$IMAGE'"
wait_for_text 'm a k e  y o u r' || fail "no menu"
keys F10
expect_status 1
said() { tm capture-pane -p -J -t "$SESSION" | grep -qF "bootmenu: $IMAGE is open in dosbox (process $dosbox); close it first"; }
eventually said || fail "no line naming DOSBox"
cmp -s "$IMAGE" "$WORK/before.img" || fail "the image changed under DOSBox"

expect_f1_reports "$IMAGE" "$DRIVE_C/config.sys" image
cmp -s "$IMAGE" "$WORK/before.img" || fail "F1 changed the image"
pass
