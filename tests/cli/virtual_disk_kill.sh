#!/usr/bin/env bash
# A switch on a VDI killed with SIGKILL at random moments: the disk is always a whole disk of
# its format with a clean file system holding the old pair of start-up files or the slot's
# whole pair, and the next switch goes through and leaves nothing beside the disk.
source "$(dirname "$0")/lib.sh"
source "$ROOT/tests/e2e/lib_image.sh"
command -v qemu-img >/dev/null || { echo "SKIP: qemu-img (qemu-utils) is not installed"; exit 77; }
use_demo
make_image
DISK=$WORK/disk.vdi
image_virtual_disk "$IMAGE" "$DISK" vdi || fail "qemu-img convert"
IMAGE=$WORK/back.raw
IMAGE_AT="$IMAGE@@$((PART_START * 512))"

# What the disk holds now, read back through a conversion: its two files in $WORK/held.*.
read_back() {
    qemu-img check -q "$DISK" || fail "the disk is damaged after $1"
    qemu-img convert -f vdi -O raw "$DISK" "$IMAGE" || fail "the disk cannot be read after $1"
    expect_clean_image
    mtype -i "$IMAGE_AT" ::/AUTOEXEC.BAT >"$WORK/held.autoexec"
    mtype -i "$IMAGE_AT" ::/CONFIG.SYS >"$WORK/held.config"
    rm -f "$IMAGE"
}

# Waits until no program of this test's is left working on its files.
wait_for_children() {
    while grep -qlF "$WORK" /proc/[0-9]*/cmdline 2>/dev/null; do :; done
}

start_switch() {
    (cd "$RUN" && exec env -i PATH=/usr/bin:/bin BOOTMENU_DRIVE_C="$DISK" "$BIN" --apply "$1" \
        </dev/null >/dev/null 2>&1) &
    SWITCH=$!
}

# How long a whole switch takes here: the kills fall anywhere in it.
start=$(date +%s%N)
start_switch 2
wait "$SWITCH" || fail "a switch without a kill failed"
span_ms=$(( ($(date +%s%N) - start) / 1000000 + 1 ))
read_back "a whole switch"
cmp -s "$WORK/held.config" "$RUN/syscfg.002" || fail "the whole switch did not switch"

for round in 1 2 3 4 5 6; do
    slot=$((round % 2 + 3))
    cp "$WORK/held.autoexec" "$WORK/old.autoexec"
    cp "$WORK/held.config" "$WORK/old.config"
    delay_ms=$((RANDOM % span_ms))
    start_switch "$slot"
    sleep "$(awk -v ms="$delay_ms" 'BEGIN { printf "%.3f", ms / 1000 }')"
    kill -KILL "$SWITCH" 2>/dev/null
    wait "$SWITCH" 2>/dev/null
    wait_for_children
    read_back "a kill at $delay_ms ms"
    if ! { cmp -s "$WORK/held.autoexec" "$WORK/old.autoexec" &&
        cmp -s "$WORK/held.config" "$WORK/old.config"; } &&
        ! { cmp -s "$WORK/held.autoexec" "$RUN/sysexec.00$slot" &&
            cmp -s "$WORK/held.config" "$RUN/syscfg.00$slot"; }; then
        fail "after a kill at $delay_ms ms the disk holds neither the old pair nor slot $slot's"
    fi
done

run BOOTMENU_DRIVE_C="$DISK" -- --apply 5
expect_status 0
read_back "the switch after the kills"
cmp -s "$WORK/held.autoexec" "$RUN/sysexec.005" || fail "the last switch did not switch"
[ -z "$(ls -A "$WORK" | grep bootmenu)" ] || fail "left beside the disk: $(ls -A "$WORK")"
pass
