#!/usr/bin/env bash
# The restart programs of examples/, started by --apply on each kind of drive C, with QEMU and
# DOSBox stood for by scripts that record the arguments they get: qemu-restart gives QEMU the
# format it read from the disk (a QCOW2, a VDI, a VMDK, a dynamic VHD, a raw image with its
# partition suffix dropped) and boots a loop device as the whole disk, from the disk, a
# partition suffix or a partition device; dosbox-restart sizes a loop device (not a floppy)
# and mounts the partition bootmenu wrote, named by a suffix or a partition device.
source "$(dirname "$0")/lib.sh"
source "$ROOT/tests/e2e/lib_image.sh"
command -v qemu-img >/dev/null || { echo "SKIP: qemu-img (qemu-utils) is not installed"; exit 77; }
use_demo
make_image
for emulator in qemu dosbox; do
    printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s"\n' "$WORK/$emulator.args" >"$WORK/fake-$emulator"
    chmod +x "$WORK/fake-$emulator"
done

# --apply 3 on drive C $2 with the restart program $1; the emulator's arguments in $WORK/*.args.
restart_on() {
    rm -f "$WORK"/*.args
    run BOOTMENU_RESTART="$ROOT/examples/$1" QEMU="$WORK/fake-qemu" DOSBOX="$WORK/fake-dosbox" \
        BOOTMENU_DOSBOX_EXIT=1 BOOTMENU_DRIVE_C="$2" -- --apply 3
}

expect_qemu_drive() {  # drive C, the -drive QEMU gets
    restart_on qemu-restart "$1"
    expect_status 0
    [ "$(sed -n 2p "$WORK/qemu.args" 2>/dev/null)" = "$2,index=0,media=disk" ] ||
        fail "qemu-restart on $1: QEMU got [$(tr '\n' ' ' <"$WORK/qemu.args" 2>/dev/null)], not -drive $2"
    grep -qF "Restarting with configuration 3: $WORK/fake-qemu on " "$WORK/out" ||
        fail "qemu-restart on $1 does not say what it starts"
}

expect_qemu_drive "$IMAGE:2" "file=$IMAGE,format=raw"
for format in qcow2 vdi vmdk vpc; do
    image_virtual_disk "$IMAGE" "$WORK/dos.$format" "$format" || fail "qemu-img $format"
    expect_qemu_drive "$WORK/dos.$format:2" "file=$WORK/dos.$format,format=$format"
done
mkdir "$WORK/a,b"
mv "$WORK/dos.qcow2" "$WORK/a,b/dos.qcow2"
expect_qemu_drive "$WORK/a,b/dos.qcow2:2" "file=$WORK/a,,b/dos.qcow2,format=qcow2"

# A slot's own QEMU options (qemu.NNN.args, found without regard to case, CR LF or LF, with
# comments and blank lines) come last, one argument a line.
printf '# slot 3: more memory\r\n-m\r\n\r\n16\r\n-name\nslot three\n' >"$RUN/QEMU.003.ARGS"
restart_on qemu-restart "$IMAGE:2"
expect_status 0
[ "$(tail -n 4 "$WORK/qemu.args" | tr '\n' '|')" = "-m|16|-name|slot three|" ] ||
    fail "qemu-restart: the slot's options are not last: $(tr '\n' '|' <"$WORK/qemu.args")"
grep -qF "With QEMU's options of QEMU.003.ARGS" "$WORK/out" || fail "qemu-restart: not said"
rm "$RUN/QEMU.003.ARGS"

# A card in a reader, stood for by loop devices: an image with one FAT16 partition, which
# DOSBox mounts.
if [ "$(id -u)" != 0 ] || ! LOOP=$(losetup -f --show "$IMAGE" 2>/dev/null); then
    echo "note: no loop device can be made here; the restart programs on devices are not tried"
    pass
fi
trap 'partx -d "$LOOP" 2>/dev/null; losetup -d "$LOOP"; rm -rf "$WORK"' EXIT
partx -a "$LOOP" 2>/dev/null
expect_qemu_drive "$LOOP:2" "file=$LOOP,format=raw"
expect_qemu_drive "$LOOP" "file=$LOOP,format=raw"
if [ -b "${LOOP}p2" ]; then
    expect_qemu_drive "${LOOP}p2" "file=$LOOP,format=raw"
else
    echo "note: no partition devices of $LOOP here; a partition device is not tried"
fi
# The image's first partition is not the one bootmenu writes: dosbox-restart says so, as it
# does for an image, instead of taking the device for a floppy.
restart_on dosbox-restart "$LOOP"
expect_status 1
grep -qF "dosbox-restart: $LOOP: DOSBox mounts partition 1 (the first in the table), but bootmenu wrote the one at sector $PART_START" "$WORK/err" ||
    fail "dosbox-restart on $LOOP: $(cat "$WORK/err")"
partx -d "$LOOP" 2>/dev/null
losetup -d "$LOOP"

image_partitioned "$IMAGE" 32M "start=2048, type=6, bootable" || fail "sfdisk"
image_format_partition "$IMAGE" 2048 $((65536 - 2048)) || fail "mformat"
mcopy -i "$IMAGE@@$((2048 * 512))" "$DRIVE_C/config.sys" ::/CONFIG.SYS || fail "mcopy"
mcopy -i "$IMAGE@@$((2048 * 512))" "$DRIVE_C/autoexec.bat" ::/AUTOEXEC.BAT || fail "mcopy"
LOOP=$(losetup -f --show "$IMAGE") || fail "losetup"
partx -a "$LOOP" 2>/dev/null
mounted="imgmount c \"$LOOP\" -size 512,63,16,$((33554432 / (512 * 63 * 16)))"
named=("$LOOP" "$LOOP:1")
[ -b "${LOOP}p1" ] && named+=("${LOOP}p1")
for drive in "${named[@]}"; do
    restart_on dosbox-restart "$drive"
    expect_status 0
    grep -qxF "$mounted" "$WORK/dosbox.args" ||
        fail "dosbox-restart on $drive: DOSBox got [$(tr '\n' ' ' <"$WORK/dosbox.args")], not [$mounted]"
    grep -qF "dosbox-restart: starting $WORK/fake-dosbox with drive C $drive" "$WORK/out" ||
        fail "dosbox-restart on $drive does not say what it starts"
done
pass
