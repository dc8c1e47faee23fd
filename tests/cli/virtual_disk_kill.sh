#!/usr/bin/env bash
# A switch on a virtual disk killed (SIGKILL, or SIGTERM) at random moments, each way it is
# written (lib_virtual_disk.sh) and on a VDI and a QCOW2: the disk is always a whole disk of
# its format (qemu-img check) with a clean file system holding the old pair of start-up files
# or the slot's whole pair (after SIGTERM, and written in place, each file old or new), no
# export is left mounted or running, and the next switch goes through and leaves nothing
# beside the disk. Written in place, a kill between the steps of a replacement leaves the new
# file staged beside the old one, as on a raw image; the next use finishes or removes it.
source "$(dirname "$0")/lib.sh"
source "$ROOT/tests/e2e/lib_image.sh"
source "$(dirname "$0")/lib_virtual_disk.sh"
command -v qemu-img >/dev/null || { echo "SKIP: qemu-img (qemu-utils) is not installed"; exit 77; }
use_demo
make_image
RAW=$IMAGE
mkdir "$WORK/tmp"
IMAGE=$WORK/back.raw
IMAGE_AT="$IMAGE@@$((PART_START * 512))"
virtual_disk_ways

# What the disk holds now, read back through a conversion: its two files in $WORK/held.*.
# staged: names of a replacement the kill interrupted may be beside the pair.
read_back() {
    qemu-img check -q "$DISK" || fail "the disk is damaged after $1"
    qemu-img convert -f "$FORMAT" -O raw "$DISK" "$IMAGE" || fail "the disk cannot be read after $1"
    if [ "${2:-}" = staged ]; then
        dd status=none bs=512 if="$IMAGE" of="$WORK/part.img" skip="$PART_START" count="$PART_SECTORS"
        fsck.fat -n "$WORK/part.img" >"$WORK/fsck.out" 2>&1 || fail "fsck.fat after $1: $(cat "$WORK/fsck.out")"
    else
        expect_clean_image
    fi
    mtype -i "$IMAGE_AT" ::/AUTOEXEC.BAT >"$WORK/held.autoexec"
    mtype -i "$IMAGE_AT" ::/CONFIG.SYS >"$WORK/held.config"
    rm -f "$WORK"/held.staged.*
    for name in $(mdir -b -a -i "$IMAGE_AT" ::/ | grep -F '.$N$' | sed 's|^::/||'); do
        mtype -i "$IMAGE_AT" "::/$name" >"$WORK/held.staged.$name"
    done
    rm -f "$IMAGE"
}

# Whether the file held ($1: autoexec, config) was held before the round, or is a file staged
# whole then, which the round's switch may have put in place first.
holds_old() {
    local staged
    cmp -s "$WORK/held.$1" "$WORK/old.$1" && return 0
    for staged in "$WORK"/old.staged.*; do
        [ -e "$staged" ] && cmp -s "$WORK/held.$1" "$staged" && return 0
    done
    return 1
}

# Whether the file held ($1: autoexec, config) is the slot's ($2), or staged whole beside the
# old one under its finished name, which the next use of the name puts in place.
holds_new() {
    local want=$2 staged
    cmp -s "$WORK/held.$1" "$want" && return 0
    for staged in "$WORK"/held.staged.*; do
        [ -e "$staged" ] && cmp -s "$staged" "$want" && return 0
    done
    return 1
}

# Waits until no program of this test's is left working on its files (the export's daemon
# names the disk on its command line).
wait_for_children() {
    while grep -qlF "$WORK" /proc/[0-9]*/cmdline 2>/dev/null; do :; done
}

# No export is mounted; and after a switch that was not killed, none of their folders is
# left (one that a run killed before its export began left is removed by the next).
expect_no_export() {
    ! grep -qF "$WORK/tmp/" /proc/self/mountinfo || fail "an export is still mounted after $1"
    [ "${2:-}" != folders ] || [ -z "$(ls -A "$WORK/tmp" | grep bootmenu-export)" ] ||
        fail "an export's folder is left after $1: $(ls -A "$WORK/tmp")"
}

start_switch() {
    (cd "$RUN" && exec env -i PATH="$PATH_OF_WAY" TMPDIR="$WORK/tmp" BOOTMENU_DRIVE_C="$DISK" "$BIN" --apply "$1" \
        </dev/null >/dev/null 2>&1) &
    SWITCH=$!
}

for way in "${WAYS[@]}"; do
    PATH_OF_WAY=$(path_of_way "$way")
    for FORMAT in vdi qcow2; do
        DISK=$WORK/disk.$FORMAT
        image_virtual_disk "$RAW" "$DISK" "$FORMAT" || fail "qemu-img convert"
        # How long a whole switch takes here: the kills fall anywhere in it.
        start=$(date +%s%N)
        start_switch 2
        wait "$SWITCH" || fail "$way $FORMAT: a switch without a kill failed"
        span_ms=$(( ($(date +%s%N) - start) / 1000000 + 1 ))
        read_back "a whole switch"
        cmp -s "$WORK/held.config" "$RUN/syscfg.002" || fail "$way $FORMAT: the whole switch did not switch"

        for round in 1 2 3 4 5 6; do
            slot=$((round % 2 + 3))
            signal=$([ $((round % 3)) = 0 ] && echo TERM || echo KILL)
            cp "$WORK/held.autoexec" "$WORK/old.autoexec"
            cp "$WORK/held.config" "$WORK/old.config"
            rm -f "$WORK"/old.staged.*
            for staged in "$WORK"/held.staged.*; do
                [ ! -e "$staged" ] || cp "$staged" "$WORK/old.${staged#"$WORK"/held.}"
            done
            delay_ms=$((RANDOM % span_ms))
            start_switch "$slot"
            sleep "$(awk -v ms="$delay_ms" 'BEGIN { printf "%.3f", ms / 1000 }')"
            kill -"$signal" "$SWITCH" 2>/dev/null
            wait "$SWITCH" 2>/dev/null
            wait_for_children
            what="$way $FORMAT: a $signal at $delay_ms ms"
            expect_no_export "$what"
            read_back "$what" staged
            # Written anew, the disk takes the pair at once; in place, the two files are
            # put in place one after the other, as on a raw image.
            if [ "$way" = anew ]; then
                new() { cmp -s "$WORK/held.$1" "$2"; }
            else
                new() { holds_new "$@"; }
            fi
            # A request to end (SIGTERM) stops a copy not yet made, and the other of the pair
            # is still put in place, as when one copy fails; written in place, the two files
            # are put in place one after the other, as on a raw image. Then each file is old
            # or new (or new, staged whole beside the old one).
            if [ "$signal" = TERM ] || [ "$way" = in-place ]; then
                { holds_old autoexec || new autoexec "$RUN/sysexec.00$slot"; } &&
                    { holds_old config || new config "$RUN/syscfg.00$slot"; } ||
                    fail "after $what a start-up file is neither the old one nor slot $slot's:" \
                        "$(wc -c <"$WORK/held.autoexec") $(wc -c <"$WORK/held.config") bytes," \
                        "$(head -n 1 "$WORK/held.config"), staged: $(cd "$WORK" && ls held.staged.* 2>/dev/null)"
            elif ! { cmp -s "$WORK/held.autoexec" "$WORK/old.autoexec" &&
                cmp -s "$WORK/held.config" "$WORK/old.config"; } &&
                ! { new autoexec "$RUN/sysexec.00$slot" && new config "$RUN/syscfg.00$slot"; }; then
                fail "after $what the disk holds neither the old pair nor slot $slot's:" \
                    "$(head -n 1 "$WORK/held.autoexec") / $(head -n 1 "$WORK/held.config")," \
                    "staged: $(cd "$WORK" && head -n 1 held.staged.* 2>/dev/null)"
            fi
            # The next use finishes what the kill left: the pair the next round starts from.
            (cd "$RUN" && env -i PATH="$PATH_OF_WAY" TMPDIR="$WORK/tmp" BOOTMENU_DRIVE_C="$DISK" \
                "$BIN" --current </dev/null >/dev/null 2>&1) || fail "--current after $what"
            read_back "--current after $what" staged
        done

        start_switch 5
        wait "$SWITCH" || fail "$way $FORMAT: the switch after the kills failed"
        expect_no_export "the switch after the kills" folders
        read_back "the switch after the kills"
        cmp -s "$WORK/held.autoexec" "$RUN/sysexec.005" || fail "$way $FORMAT: the last switch did not switch"
        [ -z "$(ls -A "$WORK" | grep bootmenu)" ] || fail "left beside the disk: $(ls -A "$WORK")"
        rm -f "$DISK"
    done
done
pass
