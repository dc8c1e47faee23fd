#!/usr/bin/env bash
# Drive C on a card or USB stick, stood for by loop devices: the whole disk (its active FAT
# partition, or one chosen with :N) and a partition device are read and switched; the disk is
# refused, unchanged and with the reason on standard error, while a file system on one of its
# partitions is mounted or another program has it open; a user who may not open the device is
# told so.
source "$(dirname "$0")/lib.sh"
source "$ROOT/tests/e2e/lib_image.sh"
[ "$(id -u)" = 0 ] || { echo "SKIP: loop devices need root"; exit 77; }
use_demo
make_image
LOOP=$(losetup -f --show "$IMAGE" 2>/dev/null) || { echo "SKIP: no loop device can be made"; exit 77; }
HOLDER=
cleanup() {
    [ -n "$HOLDER" ] && kill "$HOLDER" 2>/dev/null
    umount "$WORK/mnt" 2>/dev/null
    partx -d "$LOOP" 2>/dev/null
    losetup -d "$LOOP"
    rm -rf "$WORK"
}
trap cleanup EXIT
DEVICE_AT="$LOOP@@$((PART_START * 512))"
expect_on_device() {
    # mtools warns that a loop device has no geometry, and reads it all the same.
    mtype -i "$DEVICE_AT" "::/$1" 2>/dev/null | cmp -s - "$2" || fail "::/$1 on $LOOP is not $2"
}
# The disk's bytes as they were before a refused switch, and the check that they still are.
keep_bytes() { blockdev --flushbufs "$LOOP"; cp "$IMAGE" "$WORK/before.img"; }
expect_unchanged() {
    blockdev --flushbufs "$LOOP"
    cmp -s "$IMAGE" "$WORK/before.img" || fail "the refused disk was changed"
}

# The whole disk: its active partition (2), then the same chosen by its number.
expect_reads_and_switches "$LOOP" 4
expect_on_device AUTOEXEC.BAT "$RUN/sysexec.004"
expect_on_device CONFIG.SYS "$RUN/syscfg.004"
run BOOTMENU_DRIVE_C="$LOOP:2" -- --list
expect_status 0
[ "$(sed -n 4p "$WORK/out")" = "4*  Network client" ] || fail "slot 4 is not marked on $LOOP:2"
run BOOTMENU_DRIVE_C="$LOOP:2" -- --apply 3
expect_status 0
expect_on_device CONFIG.SYS "$RUN/syscfg.003"
expect_clean_image

# Partition devices, as a card reader shows them (partx adds them where no udev does).
partx -a "$LOOP" 2>/dev/null
if [ -b "${LOOP}p2" ]; then
    run BOOTMENU_DRIVE_C="${LOOP}p2" -- --apply 5
    expect_status 0
    expect_no_err
    expect_on_device AUTOEXEC.BAT "$RUN/sysexec.005"
    expect_on_device CONFIG.SYS "$RUN/syscfg.005"
    run BOOTMENU_DRIVE_C="${LOOP}p2" -- --current
    expect_current "$RUN/syscfg.005"

    # A file system mounted on the other partition: the whole disk is refused (the partition
    # that is not mounted may still be switched on its own).
    mkdir "$WORK/mnt"
    if mkfs.ext2 -q "${LOOP}p1" 2>/dev/null && mount "${LOOP}p1" "$WORK/mnt" 2>/dev/null; then
        keep_bytes
        run BOOTMENU_DRIVE_C="$LOOP" -- --apply 4
        expect_status 1
        grep -q "^bootmenu: ${LOOP}p1 is mounted on $WORK/mnt; unmount it first$" "$WORK/err" ||
            fail "no line naming the mount point"
        expect_unchanged
        run BOOTMENU_DRIVE_C="$LOOP" -- --current
        expect_status 0
        umount "$WORK/mnt"
    else
        echo "note: no file system can be mounted here; the mounted case is not tried"
    fi

    # Another program with the partition open: the whole disk and the partition are refused.
    sleep 600 7<>"${LOOP}p2" &
    HOLDER=$!
    while [ ! -e "/proc/$HOLDER/fd/7" ]; do :; done
    keep_bytes
    for named in "$LOOP" "${LOOP}p2"; do
        run BOOTMENU_DRIVE_C="$named" -- --apply 4
        expect_status 1
        grep -q "^bootmenu: ${LOOP}p2 is open in sleep (process $HOLDER); close it first$" \
            "$WORK/err" || fail "no line naming the program that has $named open"
        expect_unchanged
    done
    kill "$HOLDER"
    wait "$HOLDER" 2>/dev/null
    HOLDER=
else
    echo "note: this kernel makes no partition devices; the partition cases are not tried"
fi

# A user who may not open the device is told how to get the right.
chmod 755 "$WORK" "$RUN"
STATUS=0
(cd "$RUN" && setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH=/usr/bin:/bin \
    BOOTMENU_DRIVE_C="$LOOP" "$BIN" --current </dev/null >"$WORK/out" 2>"$WORK/err") || STATUS=$?
expect_status 1
grep -q "^bootmenu: $LOOP: Permission denied; add yourself to the disk group or use sudo$" \
    "$WORK/err" || fail "no line saying how to get permission"
pass
