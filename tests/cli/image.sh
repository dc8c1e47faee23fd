#!/usr/bin/env bash
# Drive C inside a partitioned hard-disk image: --current reads the image's config.sys, --apply
# writes both files byte for byte through the same copies as F10, --list marks the slot now in
# the image; an image without a FAT file system fails with its message and changes nothing.
source "$(dirname "$0")/lib.sh"
source "$ROOT/tests/e2e/lib_image.sh"
use_demo
make_image

expect_reads_and_switches "$IMAGE" 4
expect_in_image AUTOEXEC.BAT "$RUN/sysexec.004"
expect_in_image CONFIG.SYS "$RUN/syscfg.004"
expect_clean_image

run BOOTMENU_DRIVE_C="$IMAGE" -- --list
expect_status 0
[ "$(sed -n 4p "$WORK/out")" = "4*  Network client" ] || fail "slot 4 is not marked"
[ "$(grep -c '\*' "$WORK/out")" = 1 ] || fail "more than one slot marked"
run BOOTMENU_DRIVE_C="$IMAGE" -- --current
expect_out "REM Network client"

# A program that holds the image open for writing without a lock (as DOSBox does): --apply
# writes nothing, ends with status 1 and names it; --current and --list still read.
cp "$IMAGE" "$WORK/before.img"
exec 7<>"$IMAGE"
sleep 60 7<&7 &
holder=$!
exec 7<&-
run BOOTMENU_DRIVE_C="$IMAGE" -- --apply 2
expect_status 1
grep -qx "bootmenu: $IMAGE is open in sleep (process $holder); close it first" "$WORK/err" ||
    fail "no line naming the program that holds the image"
grep -q 'Sharing violation; drive C was not changed' "$WORK/err" || fail "no failure line for the switch"
cmp -s "$IMAGE" "$WORK/before.img" || fail "the image held open was written"
run BOOTMENU_DRIVE_C="$IMAGE" -- --current
expect_status 0
expect_out "REM Network client"
run BOOTMENU_DRIVE_C="$IMAGE" -- --list
expect_status 0
[ "$(sed -n 4p "$WORK/out")" = "4*  Network client" ] || fail "--list beside the holder"
kill "$holder"
wait "$holder" 2>/dev/null

# An image without write permission in its mode is refused whoever runs the program, root
# too, as a start-up file is; not one byte changes.
chmod 0444 "$IMAGE"
cp "$IMAGE" "$WORK/before.img"
run BOOTMENU_DRIVE_C="$IMAGE" -- --apply 2
expect_status 1
grep -q 'c:\\autoexec.bat: Access denied; drive C was not changed' "$WORK/err" || fail "no Access denied"
grep -qx "bootmenu: $IMAGE has no write permission in its mode; nothing was written" "$WORK/err" ||
    fail "no line saying the image has no write permission"
cmp -s "$IMAGE" "$WORK/before.img" || fail "the 0444 image was written"
chmod 0644 "$IMAGE"

# A file of random bytes is no drive: nothing is written, the host file stays as it was.
head -c 1474560 /dev/urandom >"$WORK/noise.img"
cp "$WORK/noise.img" "$WORK/noise.before"
run BOOTMENU_DRIVE_C="$WORK/noise.img" -- --apply 4
expect_status 1
expect_err "bootmenu: drive C $WORK/noise.img: not a FAT file system"
cmp -s "$WORK/noise.img" "$WORK/noise.before" || fail "the random image was changed"
pass
