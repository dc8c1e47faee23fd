#!/usr/bin/env bash
# A virtual disk switched again and again does not grow: a QCOW2 and a VDI holding a FAT32
# partition are switched twenty times between two slots whose pair is 1 MiB, each way it is
# written (lib_virtual_disk.sh). A switch stages the new pair beside the old one, so the disk
# holds two pairs once; from the second switch on, its file grows by no more than one
# allocation unit of its format (a QCOW2 cluster, a VDI block), however often it is switched,
# and it ends whole, with the last slot's pair.
source "$(dirname "$0")/lib.sh"
source "$ROOT/tests/e2e/lib_image.sh"
source "$(dirname "$0")/lib_virtual_disk.sh"
command -v qemu-img >/dev/null || { echo "SKIP: qemu-img (qemu-utils) is not installed"; exit 77; }
use_demo
virtual_disk_ways

# Slots 3 and 4 with a pair of 512 KiB each.
for slot in 3 4; do
    for file in syscfg sysexec; do
        for n in $(seq 16384); do printf 'REM %s %05d of slot %s padded to 32\r\n' "$file" "$n" "$slot"; done |
            head -c 524288 >"$RUN/$file.00$slot"
    done
done

# A 256 MB disk with one FAT32 partition from sector 2048 holding the demo's pair.
RAW=$WORK/fat32.raw
truncate -s 256M "$RAW"
printf 'label: dos\nstart=2048, type=c, bootable\n' | sfdisk -q "$RAW" || fail "sfdisk"
AT="$RAW@@$((2048 * 512))"
mformat -F -T $((524288 - 2048)) -h 255 -s 63 -H 2048 -i "$AT" :: || fail "mformat"
mcopy -i "$AT" "$DRIVE_C/config.sys" ::/CONFIG.SYS && mcopy -i "$AT" "$DRIVE_C/autoexec.bat" ::/AUTOEXEC.BAT ||
    fail "mcopy"

for way in "${WAYS[@]}"; do
    path=$(path_of_way "$way")
    for format in qcow2 vdi; do
        DISK=$WORK/disk.$format
        qemu-img convert -f raw -O "$format" "$RAW" "$DISK" || fail "qemu-img convert"
        unit=$([ "$format" = vdi ] && echo 1048576 || echo 65536)
        for round in $(seq 20); do
            run PATH="$path" BOOTMENU_DRIVE_C="$DISK" -- --apply $((round % 2 + 3))
            expect_status 0
            [ "$round" != 2 ] || first=$(stat -c %s "$DISK")
        done
        last=$(stat -c %s "$DISK")
        [ "$last" -le $((first + unit)) ] ||
            fail "$way $format: grew from $first to $last bytes in 18 switches"
        qemu-img check -q "$DISK" || fail "$way $format: damaged"
        qemu-img convert -f "$format" -O raw "$DISK" "$WORK/back.raw" || fail "$way $format: unreadable"
        mtype -i "$WORK/back.raw@@$((2048 * 512))" ::/CONFIG.SYS | cmp -s - "$RUN/syscfg.003" ||
            fail "$way $format: the last switch's CONFIG.SYS is not in the disk"
        rm -f "$DISK" "$WORK/back.raw"
        echo "$way $format: $first bytes after the second switch, $last after the twentieth"
    done
done
pass
