#!/usr/bin/env bash
# Drive C as a VDI: F10 switches it (read back through a conversion), F1 reports its new
# config.sys; with another program holding the disk open F10 changes nothing, ends with status
# 1, and once the terminal is restored a line names the program.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_image.sh"
command -v qemu-img >/dev/null || { echo "SKIP: qemu-img (qemu-utils) is not installed"; exit 77; }
use_demo
make_image
DISK=$WORK/dos.vdi
image_virtual_disk "$IMAGE" "$DISK" vdi || fail "qemu-img convert"
rm "$IMAGE"
read_back() {
    qemu-img convert -f vdi -O raw "$DISK" "$IMAGE" || fail "the disk cannot be read back"
}

start_program "BOOTMENU_DRIVE_C='$DISK'"
wait_for_text 'm a k e  y o u r' || fail "no menu"
keys Down
sleep 0.3
keys F10
expect_status 0
read_back
expect_in_image AUTOEXEC.BAT "$RUN/sysexec.002"
expect_in_image CONFIG.SYS "$RUN/syscfg.002"
expect_clean_image

expect_f1_reports "$DISK" "$RUN/syscfg.002" disk

sleep 600 7<"$DISK" &
HOLDER=$!
trap 'kill "$HOLDER" 2>/dev/null; e2e_cleanup' EXIT
while [ ! -e "/proc/$HOLDER/fd/7" ]; do :; done
cp "$DISK" "$WORK/before.vdi"
run_program "BOOTMENU_DRIVE_C='$DISK'"
wait_for_text 'm a k e  y o u r' || fail "no menu again"
keys Down Down
sleep 0.3
keys F10
expect_status 1
cmp -s "$DISK" "$WORK/before.vdi" || fail "the disk held open was changed"
# The line is longer than the window: it is looked for in the rows joined again.
line="bootmenu: $DISK is open in sleep (process $HOLDER); close it first"
for _ in $(seq 200); do
    tm capture-pane -p -J -t "$SESSION" | grep -qF "$line" && break
    sleep 0.05
done
tm capture-pane -p -J -t "$SESSION" | grep -qF "$line" || fail "no line [$line] in [$(tm capture-pane -p -J -t "$SESSION")]"
expect_sane_terminal
pass
