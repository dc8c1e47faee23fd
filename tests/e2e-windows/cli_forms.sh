#!/usr/bin/env bash
# The command-line forms of bootmenu.exe without a console: --apply copies a slot's pair onto
# the system's drive C, --list then marks it active, the restart program takes over after an
# --apply (the package's DOSBox example too), and --drive-c names a folder as drive C instead;
# --help names Windows' defaults.
source "$(dirname "$0")/lib.sh"
use_demo
cd "$RUN" || exit 1
wine "$BIN" --apply 13 </dev/null >"$WORK/out" 2>&1 || fail "--apply 13 failed: $(cat "$WORK/out")"
cmp sysexec.013 "$DRIVE_C/autoexec.bat" || fail "autoexec.bat is not sysexec.013"
cmp syscfg.013 "$DRIVE_C/config.sys" || fail "config.sys is not syscfg.013"
wine "$BIN" --list </dev/null | tr -d '\r' >"$WORK/list" || fail "--list failed"
grep -q '^13\*  Low memory test$' "$WORK/list" || fail "slot 13 is not marked active: $(cat "$WORK/list")"
# The restart program is started with the slot number, and its exit status is the program's.
printf '@echo off\r\n>restarted.txt echo slot %%1\r\nexit /b 3\r\n' >restart.bat
BOOTMENU_RESTART=restart.bat wine "$BIN" --apply 2 </dev/null >"$WORK/out" 2>&1
status=$?
[ "$status" = 3 ] || fail "restart program: status $status: $(cat "$WORK/out")"
[ "$(tr -d '\r' <restarted.txt)" = "slot 2" ] || fail "restart program: [$(cat restarted.txt)]"
cmp sysexec.002 "$DRIVE_C/autoexec.bat" || fail "autoexec.bat is not sysexec.002"
mkdir "$WORK/c"
wine "$BIN" --drive-c "$(winpath "$WORK/c")" --apply 5 </dev/null >"$WORK/out" 2>&1 ||
    fail "--drive-c: $(cat "$WORK/out")"
cmp sysexec.005 "$WORK/c/autoexec.bat" || fail "--drive-c: autoexec.bat is not sysexec.005"
cmp sysexec.002 "$DRIVE_C/autoexec.bat" || fail "--drive-c: the system's drive C was written"
# The DOSBox restart example of the package, with a batch file standing in for DOSBox: it is
# given drive C's folder to mount (ending in "\.", so no backslash comes before a quote).
printf '@echo off\r\n>dosbox-args.txt echo %%*\r\n' >fakebox.bat
DOSBOX=fakebox.bat wine "$BIN" --drive-c "$(winpath "$WORK/c")" \
    --restart "$(winpath "$ROOT/examples/dosbox-restart.cmd")" --apply 3 </dev/null >"$WORK/out" 2>&1 ||
    fail "the DOSBox restart example: $(cat "$WORK/out")"
# Slot 3 of the demo has DOSBox settings of its own: they come after the user's (none here).
want="-noconsole -conf \"dosbox.003.conf\" -c \"mount c \"\"$(winpath "$WORK/c")\\.\"\"\" -c \"c:\" -c \"call autoexec.bat\""
[ "$(tr -d '\r' <dosbox-args.txt)" = "$want" ] || fail "DOSBox was started with [$(cat dosbox-args.txt)]"
grep -q 'Restarting with configuration 3' "$WORK/out" || fail "the example did not say so: $(cat "$WORK/out")"
# A message names the folder the user gave as given, in the output's code page (without a
# console, the ANSI one, which the program's manifest makes UTF-8), and so does --list a
# description: nothing is lost, whatever the system's own code page.
wine "$BIN" -C "$(winpath "$WORK/café")" --list </dev/null >"$WORK/out" 2>&1 && fail "-C: a missing folder"
grep -q "café: Path not found" "$WORK/out" || fail "-C: $(od -c "$WORK/out" | head -4)"
# A disk image as drive C is the POSIX build's: every action that needs drive C says so.
printf 'FAT image' >"$WORK/disk.img"
for action in --list --current --active "--apply 2" "--save 3" "--diff 2"; do
    wine "$BIN" --drive-c "$(winpath "$WORK/disk.img")" $action </dev/null >"$WORK/out" 2>&1
    grep -q 'disk.img: disk images as drive C need the POSIX build$' <(tr -d '\r' <"$WORK/out") ||
        fail "--drive-c disk.img $action: $(cat "$WORK/out")"
done
# A reader that goes away early wanted no more: no message, status 1.
for i in $(seq 20000); do printf 'REM line %d of a long file\r\n' "$i"; done >sysexec.003
{ wine "$BIN" --show 3 </dev/null 2>"$WORK/err"; echo $? >"$WORK/status"; } | head -c 10 >/dev/null
[ "$(cat "$WORK/status")" = 1 ] || fail "--show into a closed pipe: status $(cat "$WORK/status")"
[ ! -s "$WORK/err" ] || fail "--show into a closed pipe: $(cat "$WORK/err")"
wine "$BIN" --help </dev/null | tr -d '\r' >"$WORK/help" || fail "--help failed"
grep -q 'default: C:\\)' "$WORK/help" || fail "--help: no default drive C: $(cat "$WORK/help")"
grep -q 'default: LPT1' "$WORK/help" || fail "--help: no default printer"
grep -q -e '/dev/lp0' -e 'disk image' "$WORK/help" && fail "--help names what Windows does not take"
pass
