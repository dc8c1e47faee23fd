#!/usr/bin/env bash
# --apply makes the start-up files durable and flushes only drive C's file system (syncfs on
# drive C), never every disk of the machine (sync).
source "$(dirname "$0")/lib.sh"
command -v strace >/dev/null || { echo "SKIP [$CASE]: no strace"; exit 77; }
use_demo
# LeakSanitizer cannot work under a tracer; the other checks of a sanitizer build still do.
(cd "$RUN" && BOOTMENU_DRIVE_C="$DRIVE_C" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -o "$WORK/trace" -e trace=sync,syncfs,fsync,openat \
    "$BIN" --apply 5 </dev/null >"$WORK/out" 2>"$WORK/err") || fail "--apply under strace"
grep -q '^[0-9]* *syncfs(' "$WORK/trace" || fail "no syncfs"
grep -Eq '^[0-9]* *sync\(' "$WORK/trace" && fail "a global sync"
# The descriptor given to syncfs is drive C's directory.
fd=$(sed -n 's/^[0-9]* *syncfs(\([0-9]*\)).*/\1/p' "$WORK/trace" | tail -n 1)
grep -Eq "openat\(.*\"$DRIVE_C\".*= $fd\$" "$WORK/trace" || fail "syncfs is not on drive C's directory"
# Both files, then their directory once after both renames.
[ "$(grep -c '^[0-9]* *fsync(' "$WORK/trace")" -ge 3 ] || fail "the files and their directory are not flushed"
pass
