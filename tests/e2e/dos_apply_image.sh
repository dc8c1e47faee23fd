#!/usr/bin/env bash
# --apply writes slot 3 into a floppy image and into a partitioned hard-disk image; DOSBox, as the
# restart program, mounts each image and runs the switched AUTOEXEC.BAT, which leaves its mark.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_dos.sh"
use_demo
write_marking_batch "$RUN/sysexec.003" 3

for kind in floppy hard_disk; do
    image="$WORK/$kind.img"
    "make_$kind" "$image" || fail "could not make the $kind image"
    status=0
    (cd "$RUN" && env "${DOS_ENV[@]}" BOOTMENU_DRIVE_C="$image" BOOTMENU_RESTART="$DOS_RESTART" \
        "$BIN" --apply 3 </dev/null >"$WORK/out" 2>&1) || status=$?
    [ "$status" = 0 ] || fail "$kind: status $status: $(cat "$WORK/out")"
    offset=; [ "$kind" = hard_disk ] && offset=@@32256
    image_tool mtype -i "$image$offset" ::AUTOEXEC.BAT | cmp - "$RUN/sysexec.003" \
        || fail "$kind: AUTOEXEC.BAT is not sysexec.003"
    mark=$(image_tool mtype -i "$image$offset" ::MARKER.TXT 2>/dev/null | tr -d '\r')
    [ "$mark" = "BOOTED SLOT 3" ] || fail "$kind: DOSBox left no mark (got [$mark]): $(cat "$WORK/out")"
done
pass
