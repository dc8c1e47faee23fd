#!/usr/bin/env bash
# --apply N does what F10 does without a screen, then starts the restart program with the
# slot number; each failure names its file, changes nothing half-way and ends with status 1.
source "$(dirname "$0")/lib.sh"
use_demo
make_restart_script

# No restart program: the files change and the program ends.
run -- --apply 3
expect_status 0
expect_out "Applied configuration 3: Games with EMS"
expect_no_err
cmp -s "$RUN/sysexec.003" "$DRIVE_C/autoexec.bat" || fail "autoexec.bat is not sysexec.003"
cmp -s "$RUN/syscfg.003" "$DRIVE_C/config.sys" || fail "config.sys is not syscfg.003"
run -- --list
[ "$(sed -n 3p "$WORK/out")" = "3*  Games with EMS" ] || fail "--list does not see slot 3"

# The restart program, from the environment and from --restart, gets the slot alone.
run BOOTMENU_RESTART="$WORK/restart.sh" -- --apply 13
expect_status 0
expect_out "Applied configuration 13: Low memory test
restart program ran"
[ "$(cat "$WORK/restarted")" = "$(printf '1\n13')" ] || fail "restart argument"
rm "$WORK/restarted"
run BOOTMENU_RESTART=/nonexistent -- --restart "$WORK/restart.sh" --apply 1
expect_status 0
[ "$(cat "$WORK/restarted")" = "$(printf '1\n1')" ] || fail "--restart does not override"
rm "$WORK/restarted"

# The options reach the restart program as the variables they stand for.
run -- -C "$RUN" --drive-c "$DRIVE_C" --printer "$WORK/lpt" --restart "$WORK/restart.sh" --apply 5
expect_status 0
[ "$(cat "$WORK/restart-env")" = "$(printf '%s\n' "$RUN" "$DRIVE_C" "$WORK/lpt")" ] \
    || fail "restart environment: $(cat "$WORK/restart-env")"
rm "$WORK/restarted"

# A name without a slash is looked up on PATH; an empty --restart starts none.
run PATH="$WORK:/usr/bin:/bin" -- --restart restart.sh --apply 2
expect_status 0
[ -f "$WORK/restarted" ] || fail "restart program not found on PATH"
rm "$WORK/restarted"
run BOOTMENU_RESTART="$WORK/restart.sh" -- --restart '' --apply 2
expect_status 0
[ ! -e "$WORK/restarted" ] || fail "an empty --restart still started the program"

# A restart program that cannot be started.
run -- --restart "$WORK/missing-program" --apply 2
expect_status 1
expect_err "bootmenu: cannot start $WORK/missing-program: No such file or directory"
# The program's name as the system gives it, not read as code page 437.
run -- --restart "$WORK/Ärger" --apply 2
expect_err "bootmenu: cannot start $WORK/Ärger: No such file or directory"
chmod -x "$WORK/restart.sh"
run -- --restart "$WORK/restart.sh" --apply 2
expect_status 1
expect_err "bootmenu: cannot start $WORK/restart.sh: Permission denied"
chmod +x "$WORK/restart.sh"

# A slot with neither file changes nothing and starts no restart.
cp "$DRIVE_C/autoexec.bat" "$WORK/autoexec.before"
cp "$DRIVE_C/config.sys" "$WORK/config.before"
run BOOTMENU_RESTART="$WORK/restart.sh" -- --apply 9
expect_status 1
expect_no_out
expect_err 'bootmenu: slot 9 has no files'
cmp -s "$WORK/autoexec.before" "$DRIVE_C/autoexec.bat" || fail "autoexec.bat changed"
cmp -s "$WORK/config.before" "$DRIVE_C/config.sys" || fail "config.sys changed"
[ ! -e "$WORK/restarted" ] || fail "restart after a failed apply"

# Drive C is not there: named, no restart, status 1.
run BOOTMENU_RESTART="$WORK/restart.sh" -- --drive-c "$WORK/no-drive" --apply 2
expect_status 1
expect_no_out
expect_err "bootmenu: drive C $WORK/no-drive: no such file or directory"
[ ! -e "$WORK/restarted" ] || fail "restart after a failed write"

# No menu file: nothing is applied.
mv "$RUN/bootmenu.da\$" "$WORK/"
run -- --apply 4
expect_status 1
expect_err "bootmenu: bootmenu.da\$: File not found in $RUN"
cmp -s "$WORK/config.before" "$DRIVE_C/config.sys" || fail "config.sys changed without a menu"
mv "$WORK/bootmenu.da\$" "$RUN/"
pass
