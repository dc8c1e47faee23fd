#!/usr/bin/env bash
# --apply into partition 2 of a disk image ("hd.img:2") flushes the file system that holds the
# image (syncfs on the image file), never every disk of the machine (sync).
source "$(dirname "$0")/lib.sh"
source "$ROOT/tests/e2e/lib_image.sh"
command -v strace >/dev/null || { echo "SKIP [$CASE]: no strace"; exit 77; }
use_demo
make_image
(cd "$RUN" && BOOTMENU_DRIVE_C="$IMAGE:2" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -o "$WORK/trace" -e trace=sync,syncfs,openat "$BIN" --apply 5 </dev/null \
    >"$WORK/out" 2>"$WORK/err") || fail "--apply under strace"
grep -Eq '^sync\(' "$WORK/trace" && fail "a global sync"
fd=$(sed -n 's/^syncfs(\([0-9]*\)).*/\1/p' "$WORK/trace" | tail -n 1)
[ -n "$fd" ] || fail "no syncfs"
grep -Eq "openat\(.*\"$IMAGE\".*= $fd\$" "$WORK/trace" || fail "syncfs is not on the image's file"
expect_in_image CONFIG.SYS "$RUN/syscfg.005"
expect_in_image AUTOEXEC.BAT "$RUN/sysexec.005"
expect_clean_image
pass
