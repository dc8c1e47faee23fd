#!/usr/bin/env bash
# Drive C on virtual disks made by qemu-img create and formatted through a raw conversion, in
# each format and in the variants whose options a switch must keep, switched each way
# (lib_virtual_disk.sh): --current and --list read them, --apply switches them, and afterwards
# the disk is still of its format and options, keeps its mode, its identity (a VDI's UUIDs, a
# VHD's unique id, a VMDK's ddb lines) and a QCOW2 its compressed clusters, holds the slot's
# files (read back through a conversion with mtype) and a clean file system, with nothing left
# beside it; in place it keeps its inode too. Standard error says when a disk was written
# anew and why. A disk with a backing file, an encrypted one, one locked by a running qemu,
# one that another program has open and one in a folder it cannot be written anew in are
# refused, unchanged, with the reason.
source "$(dirname "$0")/lib.sh"
source "$ROOT/tests/e2e/lib_image.sh"
source "$(dirname "$0")/lib_virtual_disk.sh"
command -v qemu-img >/dev/null || { echo "SKIP: qemu-img (qemu-utils) is not installed"; exit 77; }
use_demo
make_image
RAW=$IMAGE
mkdir "$WORK/tmp"
virtual_disk_ways

# A disk of format $1 with options $2, holding the partitioned disk of make_image.
make_disk() {
    DISK=$WORK/disk.$1
    image_virtual_disk "$RAW" "$DISK" "$1" "$2" || fail "qemu-img: no $1 disk with [$2]"
}

# Reads the disk back through a raw conversion: the files, fsck.fat, the names in it.
expect_disk_holds() {
    IMAGE=$WORK/back.raw
    IMAGE_AT="$IMAGE@@$((PART_START * 512))"
    qemu-img convert -f "$1" -O raw "$DISK" "$IMAGE" || fail "the $1 disk cannot be read back"
    expect_in_image AUTOEXEC.BAT "$RUN/sysexec.$2"
    expect_in_image CONFIG.SYS "$RUN/syscfg.$2"
    expect_in_image KEEP.TXT "$WORK/keep.txt"
    expect_clean_image
    rm -f "$IMAGE"
}

expect_nothing_beside() {
    [ -z "$(ls -A "$WORK" | grep bootmenu)" ] || fail "left beside the disk: $(ls -A "$WORK")"
    [ -z "$(ls -A "$WORK/tmp")" ] || fail "left in the temporary directory: $(ls -A "$WORK/tmp")"
}

# format | creation options | what qemu-img info --output=json shows of them afterwards
cases=(
    "vdi||\"format\": \"vdi\""
    "vdi|static=on|\"format\": \"vdi\""
    "vmdk||\"create-type\": \"monolithicSparse\""
    "vmdk|subformat=streamOptimized|\"create-type\": \"streamOptimized\""
    "vpc||\"format\": \"vpc\""
    "qcow2||\"compat\": \"1.1\""
    "qcow2|compat=0.10|\"compat\": \"0.10\""
    "qcow2|compressed|\"compat\": \"1.1\""
)
for way in "${WAYS[@]}"; do
    path=$(path_of_way "$way")
    for row in "${cases[@]}"; do
        IFS='|' read -r format options shows <<<"$row"
        what="$format [$options] $way"
        if [ "$options" = compressed ]; then
            make_disk qcow2 ""
            qemu-img convert -c -f qcow2 -O qcow2 "$DISK" "$WORK/packed" && mv "$WORK/packed" "$DISK"
            packed=$(compressed_clusters "$DISK")
            [ "${packed:-0}" -gt 0 ] || fail "qemu-img convert -c made no compressed clusters"
        else
            make_disk "$format" "$options"
        fi
        [ "$format" != vmdk ] || add_vmdk_identity "$DISK"
        identity=$(identity_of "$DISK" "$format")
        chmod 640 "$DISK"
        size_before=$(qemu-img info --output=json "$DISK" | grep '"virtual-size"')
        inode=$(stat -c %i "$DISK")
        run PATH="$path" TMPDIR="$WORK/tmp" BOOTMENU_DRIVE_C="$DISK" -- --current
        expect_status 0
        expect_current "$DRIVE_C/config.sys"
        run PATH="$path" TMPDIR="$WORK/tmp" BOOTMENU_DRIVE_C="$DISK" -- --apply 4
        expect_status 0
        anew="bootmenu: $DISK is written anew through a raw copy, not in place:"
        if [ "$options" = subformat=streamOptimized ]; then
            expect_err "$anew qemu writes a stream-optimised VMDK only whole"
        elif [ "$way" = anew ]; then
            expect_err "$anew qemu-storage-daemon (package qemu-system-common) is not installed"
        else
            expect_no_err
            [ "$(stat -c %i "$DISK")" = "$inode" ] || fail "$what: not written in place"
        fi
        run PATH="$path" TMPDIR="$WORK/tmp" BOOTMENU_DRIVE_C="$DISK" -- --list
        [ "$(sed -n 4p "$WORK/out")" = "4*  Network client" ] || fail "$what: slot 4 not marked"
        expect_disk_holds "$format" 004
        info=$(qemu-img info --output=json "$DISK")
        grep -qF "$shows" <<<"$info" || fail "$what: not kept: $shows in $info"
        [ "$(grep '"virtual-size"' <<<"$info")" = "$size_before" ] || fail "$what: size changed"
        [ "$options" != static=on ] || [ "$(stat -c %s "$DISK")" -gt 33554432 ] ||
            fail "$what: the fixed VDI became a dynamic one"
        [ "$(identity_of "$DISK" "$format")" = "$identity" ] ||
            fail "$what: identity not kept: [$identity] became [$(identity_of "$DISK" "$format")]"
        if [ "$options" = compressed ]; then
            [ "$(compressed_clusters "$DISK")" -gt 0 ] || fail "$what: no compressed cluster left"
        fi
        [ "$(stat -c %a "$DISK")" = 640 ] || fail "$what: mode not kept"
        qemu-img check -q "$DISK" 2>/dev/null || [ "$format" = vpc ] || fail "qemu-img check $what"
        expect_nothing_beside
    done
done
way=${WAYS[0]}

# A VHDX is written in place, and refused where it would be written anew: qemu-img would
# make it with new identifiers.
for way in "${WAYS[@]}"; do
    make_disk vhdx ""
    run PATH="$(path_of_way "$way")" TMPDIR="$WORK/tmp" BOOTMENU_DRIVE_C="$DISK" -- --apply 4
    if [ "$way" = in-place ]; then
        expect_status 0
        expect_no_err
        expect_disk_holds vhdx 004
        qemu-img check -q "$DISK" || fail "qemu-img check vhdx"
    else
        expect_status 1
        grep -qF "bootmenu: $DISK is a VHDX disk, which bootmenu writes only in place (qemu-storage-daemon (package qemu-system-common) is not installed); it is not switched" "$WORK/err" ||
            fail "the VHDX written anew: no reason"
    fi
    rm -f "$DISK"
done
way=${WAYS[0]}

# Recognised by content, not by name: a QCOW2 named like a raw image is switched as a QCOW2
# (its partition chosen with :N as on an image), and a raw image named like a VDI stays a raw
# image.
make_disk qcow2 ""
mv "$DISK" "$WORK/dos.img"
DISK=$WORK/dos.img
run BOOTMENU_DRIVE_C="$DISK:2" -- --apply 3
expect_status 0
expect_disk_holds qcow2 003
cp "$RAW" "$WORK/raw.vdi"
run BOOTMENU_DRIVE_C="$WORK/raw.vdi" -- --apply 3
expect_status 0
IMAGE=$WORK/raw.vdi IMAGE_AT="$WORK/raw.vdi@@$((PART_START * 512))" expect_in_image CONFIG.SYS \
    "$RUN/syscfg.003"
rm -f "$WORK/dos.img" "$WORK/raw.vdi"

# Without qemu-img a virtual disk cannot be reached, and standard error says what to install.
mkdir "$WORK/bin"
for tool in mcopy mtype mdir mdel mren mattrib; do ln -s "$(command -v "$tool")" "$WORK/bin/$tool"; done
make_disk vdi ""
run PATH="$WORK/bin" BOOTMENU_DRIVE_C="$DISK" -- --current
expect_status 1
grep -qF "qemu-img is not installed (Debian package qemu-utils)" "$WORK/err" ||
    fail "no line naming qemu-img's package"
rm -rf "$WORK/bin"

# Refused disks: the switch changes nothing, and standard error says why.
refused() {
    local disk=$1 reason=$2
    cp "$disk" "$WORK/before"
    run PATH="$(path_of_way "$way")" TMPDIR="$WORK/tmp" BOOTMENU_DRIVE_C="$disk" -- --apply 4
    expect_status 1
    grep -qF "$reason" "$WORK/err" || fail "no reason [$reason] for $disk"
    cmp -s "$disk" "$WORK/before" || fail "the refused $disk was changed"
    expect_nothing_beside
}

make_disk qcow2 ""
qemu-img create -q -f qcow2 -b "$DISK" -F qcow2 "$WORK/top.qcow2" || fail "qemu-img create -b"
run BOOTMENU_DRIVE_C="$WORK/top.qcow2" -- --current
expect_status 0  # read through its backing file
refused "$WORK/top.qcow2" "top.qcow2 has a backing file ($DISK)"

qemu-img snapshot -c before-switch "$DISK"
refused "$DISK" "disk.qcow2 holds a snapshot, which a disk written anew would lose"
qemu-img snapshot -d before-switch "$DISK"

# A virtual machine's lock: qemu-io holds the disk as a running qemu does.
# Its lock is looked for in /proc/locks: asking qemu-img would take a lock too, and qemu-io
# opening the disk at that moment would give up.
qemu-io -f qcow2 -c "sleep 600000" "$DISK" </dev/null >/dev/null 2>"$WORK/qemu-io.err" &
VM=$!
trap 'kill "$VM" 2>/dev/null; rm -rf "$WORK"' EXIT
inode=$(stat -c %i "$DISK")
# Up to two minutes: qemu-io takes its time to start on a loaded machine.
for ((tries = 0; tries < 2400; tries++)); do
    grep -q ":$inode " /proc/locks && break
    kill -0 "$VM" 2>/dev/null || fail "qemu-io ended: $(cat "$WORK/qemu-io.err")"
    sleep 0.05
done
grep -q ":$inode " /proc/locks || fail "qemu-io did not take the disk's lock"
refused "$DISK" "disk.qcow2 is in use by a virtual machine"
run BOOTMENU_DRIVE_C="$DISK" -- --current
expect_status 0  # it is still read
kill "$VM"
wait "$VM" 2>/dev/null

# A full file system: written anew, there is no room beside the disk for the new one, and
# the switch fails with the disk as it was (the raw copy, with no room there either, is made
# in the temporary directory); in place, the few clusters a switch changes are written where
# there is room for them, and where there is none the switch fails with the disk whole, still
# holding the old pair.
mkdir "$WORK/small"
if mount -t tmpfs -o size=2M tmpfs "$WORK/small" 2>/dev/null; then
    trap 'kill "$VM" 2>/dev/null; umount "$WORK/small" 2>/dev/null; rm -rf "$WORK"' EXIT
    for way in "${WAYS[@]}"; do
        image_virtual_disk "$RAW" "$WORK/small/disk.qcow2" qcow2 || fail "qemu-img convert"
        if [ "$way" = anew ]; then
            fill=$(( $(stat -f -c '%a * %S' "$WORK/small") - 65536 ))
            head -c "$fill" /dev/zero >"$WORK/small/fill" 2>/dev/null
            refused "$WORK/small/disk.qcow2" "Insufficient disk space; drive C was not changed"
            grep -qF "no room beside $WORK/small/disk.qcow2 for its new disk" "$WORK/err" ||
                fail "no line saying there is no room for the new disk"
        else
            # Slot 6 made larger than the room left: its clusters cannot all be allocated.
            cp "$RUN/syscfg.006" "$WORK/syscfg.006"
            for n in $(seq 6000); do printf 'REM line %s of a long CONFIG.SYS\r\n' "$n"; done \
                >>"$RUN/syscfg.006"
            head -c 4M /dev/zero >"$WORK/small/fill" 2>/dev/null
            run BOOTMENU_DRIVE_C="$WORK/small/disk.qcow2" -- --apply 6
            mv "$WORK/syscfg.006" "$RUN/syscfg.006"
            expect_status 1
            grep -qF "Insufficient disk space" "$WORK/err" || fail "in place on a full disk: no room said"
            qemu-img check -q "$WORK/small/disk.qcow2" || fail "in place on a full disk: damaged"
            DISK=$WORK/small/disk.qcow2 expect_disk_holds qcow2 001
        fi
        [ -z "$(ls -A "$WORK/small" | grep bootmenu)" ] || fail "left beside the disk on a full disk"
        rm -f "$WORK/small/fill" "$WORK/small/disk.qcow2"
    done
    way=${WAYS[0]}
    # A folder the new disk cannot be made in, the disk itself writable.
    image_virtual_disk "$RAW" "$WORK/small/disk.qcow2" qcow2 || fail "qemu-img convert"
    if chmod 755 "$WORK/small" && chmod 666 "$WORK/small/disk.qcow2" && command -v setpriv >/dev/null &&
        [ "$(id -u)" = 0 ]; then
        chmod -R a+rwX "$RUN"
        chmod a+x "$WORK"
        cp "$WORK/small/disk.qcow2" "$WORK/before"
        STATUS=0
        (cd "$RUN" && setpriv --reuid=65534 --regid=65534 --clear-groups env -i \
            PATH="$(path_of_way anew)" BOOTMENU_DRIVE_C="$WORK/small/disk.qcow2" "$BIN" --apply 4 \
            </dev/null >"$WORK/out" 2>"$WORK/err") || STATUS=$?
        expect_status 1
        grep -qF "bootmenu: $WORK/small/disk.qcow2 is written anew beside itself (not in place: qemu-storage-daemon (package qemu-system-common) is not installed), but its folder $WORK/small is not writable; it is not switched" "$WORK/err" ||
            fail "no line saying the folder is not writable"
        cmp -s "$WORK/small/disk.qcow2" "$WORK/before" || fail "the disk in a folder not writable was changed"
        # A user who is not root: in place where fusermount3 mounts the export for them, else
        # (FUSE closed to them, as in a container) written anew, saying so.
        mkdir -m 777 "$WORK/theirs"
        image_virtual_disk "$RAW" "$WORK/theirs/disk.qcow2" qcow2 || fail "qemu-img convert"
        chmod 666 "$WORK/theirs/disk.qcow2"
        STATUS=0
        (cd "$RUN" && setpriv --reuid=65534 --regid=65534 --clear-groups env -i \
            PATH=/usr/bin:/bin BOOTMENU_DRIVE_C="$WORK/theirs/disk.qcow2" "$BIN" --apply 4 \
            </dev/null >"$WORK/out" 2>"$WORK/err") || STATUS=$?
        expect_status 0
        [ ! -s "$WORK/err" ] || grep -qxF "bootmenu: $WORK/theirs/disk.qcow2 is written anew through a raw copy, not in place: FUSE cannot be mounted here (failed to open /dev/fuse: Permission denied)" "$WORK/err" ||
            [ "${WAYS[0]}" = anew ] || fail "a user who is not root: not switched in place nor said why"
        DISK=$WORK/theirs/disk.qcow2 expect_disk_holds qcow2 004
    else
        echo "note: not root or no setpriv; the folder not writable is not tried"
    fi
    umount "$WORK/small"
else
    echo "note: no tmpfs can be mounted here; the full-disk case is not tried"
fi

# An encrypted disk is neither read nor written, and standard error says so.
# (Its header says LUKS, as qemu-img create -o encrypt.format=luks writes it: making a real
# one derives a key, which takes long and fails where CPU time cannot be measured.)
qemu-img create -q -f qcow2 "$WORK/locked.qcow2" 32M || fail "qemu-img create"
printf '\0\0\0\2' | dd of="$WORK/locked.qcow2" bs=1 seek=32 conv=notrunc status=none
run BOOTMENU_DRIVE_C="$WORK/locked.qcow2" -- --current
expect_status 1
grep -qF "bootmenu: $WORK/locked.qcow2 is encrypted: bootmenu cannot read or write it" "$WORK/err" ||
    fail "no line saying the disk is encrypted"
refused "$WORK/locked.qcow2" "locked.qcow2 is encrypted: bootmenu cannot read or write it"

# A program that has the disk open without a lock, as VirtualBox does.
make_disk vdi ""
sleep 600 7<"$DISK" &
VM=$!
while [ ! -e "/proc/$VM/fd/7" ]; do :; done
refused "$DISK" "disk.vdi is open in sleep (process $VM); close it first"
kill "$VM"
wait "$VM" 2>/dev/null
pass
