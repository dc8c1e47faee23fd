#!/usr/bin/env bash
# --apply N --once: slot N while the restart program runs as a child, then back to the pair in
# force before, whatever way the program ends; the exit status is the program's.
source "$(dirname "$0")/lib.sh"
use_demo

# The restart program records drive C's config.sys while it runs, then ends as told.
cat >"$WORK/try.sh" <<'SCRIPT'
#!/bin/sh
cp "$BOOTMENU_DRIVE_C/config.sys" "$TRY_DIR/during"
echo "$1" >"$TRY_DIR/slot"
case "$TRY_END" in
    exit*) exit "${TRY_END#exit}" ;;
    killed) kill -KILL $$ ;;
    wait) trap 'echo term >"$TRY_DIR/signal"; exit 5' TERM; touch "$TRY_DIR/ready"
          while :; do sleep 0.05; done ;;
esac
SCRIPT
chmod +x "$WORK/try.sh"
once() {  # how the program ends, then the arguments
    local how=$1
    shift
    rm -f "$WORK/during" "$WORK/slot"
    run BOOTMENU_RESTART="$WORK/try.sh" TRY_DIR="$WORK" TRY_END="$how" -- "$@"
}

run -- --apply 2
expect_status 0
for how in exit0 exit3 killed; do
    once "$how" --apply 3 --once
    case $how in exit0) want=0 ;; exit3) want=3 ;; killed) want=137 ;; esac
    expect_status "$want"
    cmp -s "$WORK/during" "$RUN/syscfg.003" || fail "$how: slot 3 was not in force while it ran"
    [ "$(cat "$WORK/slot")" = 3 ] || fail "$how: the program was not given the slot"
    cmp -s "$DRIVE_C/config.sys" "$RUN/syscfg.002" || fail "$how: config.sys is not slot 2's again"
    cmp -s "$DRIVE_C/autoexec.bat" "$RUN/sysexec.002" || fail "$how: autoexec.bat is not slot 2's again"
    grep -qx "Switched back to slot 2." "$WORK/out" || fail "$how: no line for the switch back"
done

# A request to end sent to bootmenu while the program runs goes on to it; the switch back
# still happens.
rm -f "$WORK/ready" "$WORK/signal"
(cd "$RUN" && exec setsid env -i PATH=/usr/bin:/bin LANG=C.UTF-8 BOOTMENU_DRIVE_C="$DRIVE_C" \
    BOOTMENU_RESTART="$WORK/try.sh" TRY_DIR="$WORK" TRY_END=wait "$BIN" --apply 4 --once \
    </dev/null >"$WORK/out" 2>"$WORK/err") &
pid=$!
for _ in $(seq 1 600); do [ -e "$WORK/ready" ] && break; sleep 0.05; done
[ -e "$WORK/ready" ] || fail "the restart program did not start"
kill -TERM "$pid"
STATUS=0
wait "$pid" || STATUS=$?
expect_status 5
[ "$(cat "$WORK/signal" 2>/dev/null)" = term ] || fail "the signal did not reach the program"
cmp -s "$DRIVE_C/config.sys" "$RUN/syscfg.002" || fail "after a signal: config.sys is not slot 2's"

# A pair no slot held: kept first, and it is what drive C gets back.
printf 'REM mine\r\n' >"$DRIVE_C/config.sys"
printf '@echo mine\r\n' >"$DRIVE_C/autoexec.bat"
once exit0 --apply 5 --once
expect_status 0
[ "$(cat "$DRIVE_C/config.sys")" = "$(printf 'REM mine\r')" ] || fail "the user's config.sys is not back"
[ "$(cat "$DRIVE_C/autoexec.bat")" = "$(printf '@echo mine\r')" ] || fail "the user's autoexec.bat is not back"

# --once wants a restart program and goes with --apply only; a program that cannot start
# still has drive C switched back.
run -- --apply 3 --once
expect_status 2
grep -q "needs a restart program" "$WORK/err" || fail "no reason for --once without a program"
run BOOTMENU_RESTART="$WORK/try.sh" -- --list --once
expect_status 2
run -- --apply 2
run BOOTMENU_RESTART="$WORK/none" -- --apply 3 --once
expect_status 1
grep -q "cannot start" "$WORK/err" || fail "no reason for a program that cannot start"
cmp -s "$DRIVE_C/config.sys" "$RUN/syscfg.002" || fail "not switched back after a failed start"
pass
