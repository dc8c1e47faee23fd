#!/usr/bin/env bash
# --list shows the twenty slots with a star on the one now on drive C; --current shows the
# first field of c:\config.sys. -C and --drive-c say where the files are.
source "$(dirname "$0")/lib.sh"
use_demo
cp "$RUN/sysexec.004" "$DRIVE_C/autoexec.bat"
cp "$RUN/syscfg.004" "$DRIVE_C/config.sys"

run -- --list
expect_status 0
expect_no_err
[ "$(wc -l <"$WORK/out")" = 20 ] || fail "not twenty lines"
[ "$(sed -n 4p "$WORK/out")" = "4*  Network client" ] || fail "slot 4 is not marked"
[ "$(grep -c '\*' "$WORK/out")" = 1 ] || fail "more than one slot marked"
[ "$(sed -n 1p "$WORK/out")" = "1  Standard DOS 6 set-up" ] || fail "line 1"
[ "$(sed -n 10p "$WORK/out")" = "10  " ] || fail "an empty description"

# A description with a control code and a code page 437 letter, in a UTF-8 locale and in C.
printf 'Caf\x82\tbar\r\n' >"$RUN/bootmenu.da\$"
run -- --list
[ "$(sed -n 1p "$WORK/out")" = "1  Café bar" ] || fail "UTF-8 text"
run LANG=C -- --list
[ "$(sed -n 1p "$WORK/out")" = "1  Cafe bar" ] || fail "ASCII text"

# One byte more on drive C and no slot is the active one.
printf 'x' >>"$DRIVE_C/config.sys"
cp "$ROOT/demo/bootmenu.da\$" "$RUN/"
run -- --list
[ "$(grep -c '\*' "$WORK/out")" = 0 ] || fail "a slot marked though drive C differs"

run -- --current
expect_status 0
expect_out "REM Network client"

# -C: run from elsewhere; --drive-c overrides the environment.
mkdir "$WORK/other"
printf 'Elsewhere, second field\r\n' >"$WORK/other/config.sys"
(cd / && setsid -w env -i PATH=/usr/bin:/bin BOOTMENU_DRIVE_C=/nonexistent "$BIN" \
    -C "$RUN" --drive-c "$WORK/other" --current </dev/null >"$WORK/out" 2>"$WORK/err") \
    || fail "-C with --drive-c"
expect_out "Elsewhere"

# Failures name the file and the message.
rm "$DRIVE_C/config.sys"
run -- --current
expect_status 1
expect_no_out
expect_err "bootmenu: c:\\config.sys: File not found in $DRIVE_C"
rm "$RUN/bootmenu.da\$"
run -- --list
expect_status 1
expect_no_out
expect_err "bootmenu: bootmenu.da\$: File not found in $RUN"
pass
