#!/usr/bin/env bash
# One lock for every writer: --describe, --save and switches run at once keep every reported
# success; a lock another user takes on drive C neither stalls nor stops a switch; where no
# lock can be had, the switch refuses with the reason and changes nothing.
source "$(dirname "$0")/lib.sh"
source "$ROOT/tests/e2e/lib_image.sh"
use_demo
cp "$RUN/sysexec.002" "$DRIVE_C/autoexec.bat"
cp "$RUN/syscfg.002" "$DRIVE_C/config.sys"

# Runs the program in $RUN in the background, its output and status in $WORK/$1.*.
run_bg() {  # name, arguments
    local name=$1
    shift
    (cd "$RUN" && env -i PATH=/usr/bin:/bin LANG=C.UTF-8 BOOTMENU_DRIVE_C="$DRIVE_C" \
        "$BIN" "$@" </dev/null >"$WORK/$name.out" 2>"$WORK/$name.err"
     echo $? >"$WORK/$name.status") &
}

# Twenty --describe at once, each of its own slot: every one that says it is done is in the
# menu file, and the menu file holds every other line as it was.
for slot in $(seq 1 20); do
    run_bg "describe$slot" --describe "$slot" "Described by run $slot"
done
wait
for slot in $(seq 1 20); do
    status=$(cat "$WORK/describe$slot.status")
    if [ "$status" = 0 ]; then
        grep -qx "Slot $slot is now described as: Described by run $slot" "$WORK/describe$slot.out" ||
            fail "describe $slot: no line saying it is done"
        [ "$(sed -n "${slot}p" "$RUN/bootmenu.da\$")" = "Described by run $slot"$'\r' ] ||
            fail "describe $slot reported done, but the menu file does not hold it"
    else
        fail "describe $slot: status $status: $(cat "$WORK/describe$slot.err")"
    fi
done
[ ! -e "$RUN/bootmenu.tmp" ] || fail "a draft was left behind"

# --save while switches run: every pair saved is a pair drive C held (one slot's two files).
(for i in $(seq 1 15); do
    for slot in 4 2; do
        run_bg "switch" --apply "$slot"
        wait
        [ "$(cat "$WORK/switch.status")" = 0 ] || cat "$WORK/switch.err" >>"$WORK/switch.failed"
    done
done) &
switches=$!
for i in $(seq 1 15); do
    run -- --save 12 --force
    expect_status 0
    if ! { cmp -s "$RUN/syscfg.012" "$RUN/syscfg.002" && cmp -s "$RUN/sysexec.012" "$RUN/sysexec.002"; } &&
        ! { cmp -s "$RUN/syscfg.012" "$RUN/syscfg.004" && cmp -s "$RUN/sysexec.012" "$RUN/sysexec.004"; }; then
        fail "save $i holds a pair drive C never held"
    fi
done
wait "$switches"
[ ! -e "$WORK/switch.failed" ] || fail "a switch beside the saves failed: $(cat "$WORK/switch.failed")"

# A slot file made by --save is never readable by more users than the file it copies.
chmod 0600 "$DRIVE_C/config.sys"
chmod 0644 "$DRIVE_C/autoexec.bat"
run -- --save 19
expect_status 0
[ "$(stat -c %a "$RUN/syscfg.019")" = 600 ] || fail "syscfg.019 is $(stat -c %a "$RUN/syscfg.019"), not 600"
[ "$(stat -c %a "$RUN/sysexec.019")" = 644 ] || fail "sysexec.019 is $(stat -c %a "$RUN/sysexec.019")"
run -- --save 19 --force
[ "$(stat -c %a "$RUN/syscfg.019")" = 600 ] || fail "--force widened syscfg.019"
chmod 0644 "$DRIVE_C/config.sys"

# Another user's shared flock on drive C (a directory of 0755, an image of 0644) held while a
# switch runs: the switch neither waits nor fails.
holder=
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$WORK"' EXIT
other_holds() {  # what to hold; the holder's pid in $holder once it holds it
    rm -f "$WORK/held"
    setpriv --reuid=65534 --regid=65534 --clear-groups flock --no-fork -s "$1" \
        sh -c 'echo held; exec sleep 600' >"$WORK/held" 2>/dev/null &
    holder=$!
    until grep -q held "$WORK/held" 2>/dev/null; do
        kill -0 "$holder" 2>/dev/null || fail "the other user's flock on $1 did not start"
        sleep 0.05
    done
}
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
    chmod 0755 "$WORK" "$DRIVE_C"
    other_holds "$DRIVE_C"
    run -- --apply 4
    kill "$holder"; wait "$holder" 2>/dev/null
    expect_status 0
    expect_no_err
    cmp -s "$DRIVE_C/config.sys" "$RUN/syscfg.004" || fail "the switch under another user's lock"

    make_image
    chmod 0644 "$IMAGE"
    other_holds "$IMAGE"
    run BOOTMENU_DRIVE_C="$IMAGE" -- --apply 2
    kill "$holder"; wait "$holder" 2>/dev/null
    expect_status 0
    expect_no_err
    expect_in_image CONFIG.SYS "$RUN/syscfg.002"
else
    echo "another user's lock: skipped (needs root and setpriv)"
fi

# No lock to be had (ENOLCK, as on a file system without locks): the switch refuses, says
# why, and drive C keeps its pair.
if command -v strace >/dev/null && strace -f -qq -o /dev/null -e trace=flock \
        -e inject=flock:error=ENOLCK true 2>/dev/null; then
    cp "$DRIVE_C/config.sys" "$WORK/config.before"
    STATUS=0
    (cd "$RUN" && env -i PATH=/usr/bin:/bin LANG=C.UTF-8 BOOTMENU_DRIVE_C="$DRIVE_C" \
        strace -f -qq -o /dev/null -e trace=flock -e inject=flock:error=ENOLCK \
        "$BIN" --apply 2 </dev/null >"$WORK/out" 2>"$WORK/err") || STATUS=$?
    expect_status 1
    grep -q "No locks available; nothing was changed" "$WORK/err" || fail "no reason for the refusal"
    cmp -s "$DRIVE_C/config.sys" "$WORK/config.before" || fail "drive C changed without a lock"
    # --describe refuses the same way, and the menu file keeps the description it had.
    run -- --describe 5 "Before"
    expect_status 0
    STATUS=0
    (cd "$RUN" && env -i PATH=/usr/bin:/bin LANG=C.UTF-8 BOOTMENU_DRIVE_C="$DRIVE_C" \
        strace -f -qq -o /dev/null -e trace=flock -e inject=flock:error=ENOLCK \
        "$BIN" --describe 5 "Not written" </dev/null >"$WORK/out" 2>"$WORK/err") || STATUS=$?
    expect_status 1
    grep -q "No locks available; nothing was changed" "$WORK/err" || fail "--describe: no reason"
    [ "$(sed -n 5p "$RUN/bootmenu.da\$")" = "Before"$'\r' ] || fail "--describe wrote unlocked"
else
    echo "no locks to be had: skipped (needs strace with fault injection)"
fi
pass
