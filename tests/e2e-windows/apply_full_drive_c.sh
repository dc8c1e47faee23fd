#!/usr/bin/env bash
# --apply of an 86 KB slot file onto a drive C that has no room for it: the message names the
# file and says "Disk full", status 1, and c:\config.sys is kept whole, never a part of the new
# file; nothing of the copy is left behind. Drive C is a small tmpfs mounted in the Wine
# prefix's own drive C (a folder quota does not exist under Wine); mounting needs root.
source "$(dirname "$0")/lib.sh"
FULL_NAME="bootmenu-full.$$"
FULL="$DRIVE_C/$FULL_NAME"
mkdir -p "$FULL"
if ! mount -t tmpfs -o size=64k tmpfs "$FULL" 2>"$WORK/mount.err"; then
    rmdir "$FULL"
    echo "SKIP [$CASE]: cannot mount a tmpfs (needs root): $(cat "$WORK/mount.err")"
    exit 77
fi
unmount_full() {
    umount "$FULL" && rmdir "$FULL"
    e2e_cleanup
}
trap unmount_full EXIT

use_demo
cp "$DRIVE_C/autoexec.bat" "$DRIVE_C/config.sys" "$FULL"/
cp "$FULL/autoexec.bat" "$WORK/autoexec.before"
cp "$FULL/config.sys" "$WORK/config.before"
{ cat "$RUN/syscfg.001"; for ((i = 0; i < 2200; i++)); do printf 'REM %036d\r\n' "$i"; done; } \
    >"$WORK/big" && mv "$WORK/big" "$RUN/syscfg.001"
[ "$(stat -c %s "$RUN/syscfg.001")" -gt 86000 ] || fail "the slot file is too small"
cd "$RUN" || exit 1
BOOTMENU_DRIVE_C="C:\\$FULL_NAME" wine "$BIN" --apply 1 </dev/null >"$WORK/out" 2>"$WORK/err"
status=$?
[ "$status" = 1 ] || fail "status $status: $(cat "$WORK/out" "$WORK/err")"
grep -qi 'config.sys' "$WORK/err" || fail "the message does not name config.sys: $(cat "$WORK/err")"
grep -q "Insufficient disk space; drive C was not changed" "$WORK/err" ||
    fail "the message does not say why and what drive C holds: $(cat "$WORK/err")"
cmp -s "$FULL/config.sys" "$WORK/config.before" ||
    fail "config.sys is not the old file whole: $(stat -c %s "$FULL/config.sys") bytes"
# The pair is switched whole or not at all: autoexec.bat, staged first, is the old file too.
cmp -s "$FULL/autoexec.bat" "$WORK/autoexec.before" || fail "autoexec.bat is not the old file"
# The pair no slot held was kept first, where it fitted; a kept file is the old one whole.
for kept in autoexec config; do
    if [ -e "$FULL/$kept.bak" ]; then
        cmp -s "$FULL/$kept.bak" "$WORK/$kept.before" || fail "$kept.bak is not the old file"
        rm "$FULL/$kept.bak"
    fi
done
[ "$(ls -A "$FULL" | sort | tr '\n' ' ')" = "autoexec.bat config.sys " ] ||
    fail "left in drive C: $(ls -A "$FULL")"
pass
