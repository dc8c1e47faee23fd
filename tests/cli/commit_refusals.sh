#!/usr/bin/env bash
# What refuses a switch before anything is written, whoever runs it: an image that a loop device
# is backed by (mounted or not), a start-up file the file system keeps append-only, and a
# virtual disk without write permission in its mode. Drive C is unchanged after each.
source "$(dirname "$0")/lib.sh"
source "$ROOT/tests/e2e/lib_image.sh"
[ "$(id -u)" = 0 ] || { echo "SKIP: loop devices and chattr need root"; exit 77; }
use_demo
make_image
LOOPS=()
cleanup() {
    umount "$WORK/mnt" 2>/dev/null
    for loop in "${LOOPS[@]}"; do losetup -d "$loop" 2>/dev/null; done
    rm -rf "$WORK"
}
trap cleanup EXIT
attach() { # file [offset]: the loop device made, in $LOOP
    LOOP=$(losetup -f --show ${2:+-o "$2"} "$1" 2>/dev/null) ||
        { echo "SKIP: no loop device can be made"; exit 77; }
    LOOPS+=("$LOOP")
}
expect_refused_unchanged() { # drive C, what standard error names
    cp "$IMAGE" "$WORK/before.img" 2>/dev/null
    run BOOTMENU_DRIVE_C="$1" -- --apply 4
    expect_status 1
    grep -qF -- "$2" "$WORK/err" || fail "standard error does not say [$2]"
}

# An image a loop device is attached to, over the partition drive C is on: refused.
attach "$IMAGE" $((PART_START * 512))
expect_refused_unchanged "$IMAGE" "hd.img is attached to $LOOP; detach it first"
cmp -s "$IMAGE" "$WORK/before.img" || fail "the attached image was written"
mkdir "$WORK/mnt"
if mount -t vfat "$LOOP" "$WORK/mnt" 2>/dev/null; then
    expect_refused_unchanged "$IMAGE" "hd.img is mounted on $WORK/mnt through $LOOP; unmount it first"
    cmp -s "$WORK/mnt/CONFIG.SYS" "$DRIVE_C/config.sys" || fail "the mount shows another config.sys"
    umount "$WORK/mnt"
fi
losetup -d "$LOOP"
# A loop device over the other partition alone does not share drive C's bytes.
attach "$IMAGE" 0
losetup -d "$LOOP"
LOOP=$(losetup -f --show --sizelimit $((PART_START * 512)) "$IMAGE") && LOOPS+=("$LOOP")
run BOOTMENU_DRIVE_C="$IMAGE" -- --apply 4
expect_status 0
expect_in_image CONFIG.SYS "$RUN/syscfg.004"
losetup -d "$LOOP"

# A directory on ext2, its config.sys append-only: refused before autoexec.bat is replaced.
truncate -s 4M "$WORK/ext2.img"
mkfs.ext2 -q -F "$WORK/ext2.img" 2>/dev/null || { echo "SKIP: mkfs.ext2"; exit 77; }
attach "$WORK/ext2.img"
mount "$LOOP" "$WORK/mnt" || { echo "SKIP: cannot mount ext2"; exit 77; }
cp "$DRIVE_C/autoexec.bat" "$DRIVE_C/config.sys" "$WORK/mnt/"
run BOOTMENU_DRIVE_C="$WORK/mnt" -- --save 7
for flag in a i; do
    chattr "+$flag" "$WORK/mnt/config.sys" || fail "chattr +$flag"
    run BOOTMENU_DRIVE_C="$WORK/mnt" -- --apply 4
    chattr "-$flag" "$WORK/mnt/config.sys"
    expect_status 1
    grep -qF "c:\\autoexec.bat" "$WORK/err" || grep -qF "c:\\config.sys" "$WORK/err" ||
        fail "+$flag: the refusal names no file"
    grep -qF "drive C was not changed" "$WORK/err" || fail "+$flag: drive C was changed"
    cmp -s "$WORK/mnt/autoexec.bat" "$DRIVE_C/autoexec.bat" || fail "+$flag: autoexec.bat replaced"
    cmp -s "$WORK/mnt/config.sys" "$DRIVE_C/config.sys" || fail "+$flag: config.sys replaced"
done
umount "$WORK/mnt"

# A virtual disk of mode 0444 is read-only for root as a raw image is.
if command -v qemu-img >/dev/null; then
    image_virtual_disk "$IMAGE" "$WORK/disk.qcow2" qcow2 || fail "qemu-img convert"
    chmod 0444 "$WORK/disk.qcow2"
    cp "$WORK/disk.qcow2" "$WORK/before.qcow2"
    run BOOTMENU_DRIVE_C="$WORK/disk.qcow2" -- --apply 4
    expect_status 1
    grep -qF "disk.qcow2 has no write permission in its mode" "$WORK/err" ||
        fail "the 0444 virtual disk's refusal does not say why"
    cmp -s "$WORK/disk.qcow2" "$WORK/before.qcow2" || fail "the 0444 virtual disk was written"
fi
pass
