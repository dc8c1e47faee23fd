#!/usr/bin/env bash
# examples/dosbox-restart on each layout of disk image: where DOSBox 0.74 mounts the file system
# bootmenu wrote, the switched AUTOEXEC.BAT runs in it and leaves its mark; where DOSBox would
# mount another one (it always takes the table's first partition) or cannot mount it at all
# (FAT32, a file system without a table on an image over 2.88 MB), the script says so, DOSBox
# is not started, and --apply ends with a status that is not 0. Each image's other partition is
# checked unchanged.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_dos.sh"
use_demo
write_marking_batch "$RUN/sysexec.003" 3

# A 64 MB disk with the given sfdisk lines; each FAT partition formatted and holding KEEP.TXT.
make_disk() {  # image, sfdisk table
    image_hard_disk "$1" 64M "$2" || fail "could not make the disk $2"
    while read -r start size type; do
        printf 'partition at %s\r\n' "$start" >"$WORK/keep.txt"
        image_tool mcopy -i "$1@@$((start * 512))" "$WORK/keep.txt" ::/KEEP.TXT || fail "mcopy"
    done < <(image_fat_partitions "$1")
}

make_superfloppy() { image_superfloppy "$1" 16M; }
two='start=63, size=20000, type=6\nstart=20063, type=6, bootable'

# name | how it is made | BOOTMENU_DRIVE_C suffix | the offset bootmenu writes | DOSBox runs it
cases=(
    "floppy|make_floppy||0|yes"
    "one partition|make_hard_disk||32256|yes"
    "second partition active|make_disk $two||$((20063 * 512))|no"
    "first partition chosen|make_disk $two|:1|32256|yes"
    "non-FAT partition first|make_disk start=63, size=20000, type=83\nstart=20063, type=6||$((20063 * 512))|no"
    "FAT32 partition|make_disk start=2048, type=c, bootable||$((2048 * 512))|no"
    "superfloppy over 2.88 MB|make_superfloppy||0|no"
)
n=0
for row in "${cases[@]}"; do
    n=$((n + 1))
    IFS='|' read -r name make suffix offset boots <<<"$row"
    image="$WORK/layout$n.img"
    ${make%% *} "$image" "${make#* }" || fail "$name: could not make the image"
    others=$(sfdisk -q -l -o Start "$image" 2>/dev/null | tail -n +2 | tr -d ' ' | grep -vx "$((offset / 512))")
    for start in $others; do
        image_tool mtype -i "$image@@$((start * 512))" ::/KEEP.TXT >"$WORK/keep.$start" || true
    done
    status=0
    (cd "$RUN" && env "${DOS_ENV[@]}" BOOTMENU_DRIVE_C="$image$suffix" BOOTMENU_RESTART="$DOS_RESTART" \
        "$BIN" --apply 3 </dev/null >"$WORK/out" 2>"$WORK/err") || status=$?
    image_tool mtype -i "$image@@$offset" ::/AUTOEXEC.BAT | cmp -s - "$RUN/sysexec.003" ||
        fail "$name: AUTOEXEC.BAT at $offset is not sysexec.003: $(cat "$WORK/err")"
    mark=$(image_tool mtype -i "$image@@$offset" ::/MARKER.TXT 2>/dev/null | tr -d '\r')
    if [ "$boots" = yes ]; then
        [ "$status" = 0 ] || fail "$name: status $status: $(cat "$WORK/out" "$WORK/err")"
        [ "$mark" = "BOOTED SLOT 3" ] || fail "$name: DOSBox left no mark (got [$mark]): $(cat "$WORK/out")"
    else
        [ "$status" != 0 ] || fail "$name: status 0 though DOSBox cannot run what was switched"
        grep -q '^dosbox-restart: .*cannot run what was switched' "$WORK/err" ||
            fail "$name: the script did not say why: $(cat "$WORK/err")"
        [ -z "$mark" ] || fail "$name: a mark in the switched file system"
    fi
    for start in $others; do
        image_tool mtype -i "$image@@$((start * 512))" ::/KEEP.TXT 2>/dev/null |
            cmp -s - "$WORK/keep.$start" ||
            fail "$name: the partition at $start changed"
        image_tool mtype -i "$image@@$((start * 512))" ::/MARKER.TXT >/dev/null 2>&1 &&
            fail "$name: DOSBox ran in the partition at $start"
    done
done
pass
