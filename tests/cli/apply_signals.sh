#!/usr/bin/env bash
# --apply with no terminal, on a directory and on a disk image: a signal at moments spread over
# the staging and the renames leaves drive C with the whole old pair or the whole new one, never
# one of each, no temporary file, and a line that says which; two runs of different slots at
# once (slot files of unequal sizes) end with one slot's whole pair, both with status 0; a run
# killed outright leaves its temporaries to the next run, which removes them.
source "$(dirname "$0")/lib.sh"
source "$ROOT/tests/e2e/lib_image.sh"
use_demo
cp "$DRIVE_C/autoexec.bat" "$WORK/autoexec.before"
cp "$DRIVE_C/config.sys" "$WORK/config.before"
head -c 16000000 /dev/zero | tr '\0' 'a' >"$RUN/sysexec.001"
head -c 16000000 /dev/zero | tr '\0' 'c' >"$RUN/syscfg.001"
head -c 3000000 /dev/zero | tr '\0' 'A' >"$RUN/sysexec.002"
head -c 5000000 /dev/zero | tr '\0' 'C' >"$RUN/syscfg.002"

# Starts --apply SLOT in the background with the environment words given; PID is its process.
start_apply() {
    local slot=$1 tag=$2
    shift 2
    (cd "$RUN" && exec setsid env -i PATH=/usr/bin:/bin BOOTMENU_DRIVE_C="$DRIVE_C" "$@" \
        "$BIN" --apply "$slot" </dev/null >"$WORK/out.$tag" 2>"$WORK/err.$tag") &
    PID=$!
}

# Waits until PID runs the program itself (not yet the shell or setsid before it, which a
# signal would end with this script's own exit steps).
wait_running() {
    local i
    for ((i = 0; i < 500; i++)); do
        [ "$(readlink "/proc/$PID/exe" 2>/dev/null)" = "$BIN" ] && return 0
        [ -e "/proc/$PID" ] || return 0
        sleep 0.01
    done
    fail "the program did not start"
}

# Signals PID while it is still this case's program: once it has ended, the shell has reaped
# it and the number may already be another process's.
signal_program() {
    [ "$(readlink "/proc/$PID/cwd" 2>/dev/null)" = "$RUN" ] && kill -"$1" "$PID" 2>/dev/null
    return 0
}

finish() {
    STATUS=0
    wait "$1" || STATUS=$?
}

# old, new (slot 1) or two (slot 2) for the pair in the directory or the image; "mixed" else.
pair_state() {
    local a c
    a=$(sum_of "$1" autoexec.bat AUTOEXEC.BAT)
    c=$(sum_of "$1" config.sys CONFIG.SYS)
    for pair in "old:$WORK/autoexec.before:$WORK/config.before" \
        "new:$RUN/sysexec.001:$RUN/syscfg.001" "two:$RUN/sysexec.002:$RUN/syscfg.002"; do
        IFS=: read -r name want_a want_c <<<"$pair"
        if [ "$a" = "$(md5sum <"$want_a")" ] && [ "$c" = "$(md5sum <"$want_c")" ]; then
            echo "$name"
            return
        fi
    done
    echo mixed
}
sum_of() {
    if [ "$1" = image ]; then mtype -i "$IMAGE_AT" "::/$3" | md5sum; else md5sum <"$DRIVE_C/$2"; fi
}

expect_no_temporaries() {
    local left
    left=$(find "$RUN" "$DRIVE_C" -name '.*' 2>/dev/null)
    [ -z "$left" ] || fail "$1: left behind: $left"
    if [ "$2" = image ]; then
        # The pair no slot held is kept as AUTOEXEC.BAK and CONFIG.BAK before a switch.
        [ "$(mdir -b -a -i "$IMAGE_AT" ::/ | grep -v '\.BAK$' | sort | tr '\n' ' ')" = \
            "::/AUTOEXEC.BAT ::/CONFIG.SYS ::/KEEP.TXT " ] ||
            fail "$1: other names in the image: $(mdir -b -a -i "$IMAGE_AT" ::/ | tr '\n' ' ')"
    fi
}

reset_pair() {
    cp "$WORK/autoexec.before" "$DRIVE_C/autoexec.bat"
    cp "$WORK/config.before" "$DRIVE_C/config.sys"
    if [ "$1" = image ]; then
        mcopy -o -i "$IMAGE_AT" "$WORK/autoexec.before" ::/AUTOEXEC.BAT
        mcopy -o -i "$IMAGE_AT" "$WORK/config.before" ::/CONFIG.SYS
    fi
}

make_image
declare -A seen=()
rounds=0
for where in directory image; do
    env_words=()
    [ "$where" = image ] && env_words=(BOOTMENU_DRIVE_C="$IMAGE:2")
    signals=(TERM HUP INT QUIT)
    delays=(0 0.03 0.08 0.15)
    if [ "$where" = image ]; then
        signals=(TERM HUP)
        delays=(0.05 0.2 0.5)
        # Both new files are staged in the image beside the old pair: room for all four.
        head -c 4000000 /dev/zero | tr '\0' 'a' >"$RUN/sysexec.001"
        head -c 4000000 /dev/zero | tr '\0' 'c' >"$RUN/syscfg.001"
        head -c 1000000 /dev/zero | tr '\0' 'A' >"$RUN/sysexec.002"
        head -c 2000000 /dev/zero | tr '\0' 'C' >"$RUN/syscfg.002"
    fi
    for sig in "${signals[@]}"; do
        for delay in "${delays[@]}"; do
            rounds=$((rounds + 1))
            what="$where, SIG$sig after $delay s"
            reset_pair "$where"
            start_apply 1 sig "${env_words[@]}"
            wait_running
            sleep "$delay"
            signal_program "$sig"
            finish "$PID"
            state=$(pair_state "$where")
            err=$(cat "$WORK/err.sig")
            case "$state:$STATUS:$err" in
                "old:1:bootmenu: asked to end; drive C was not changed") ;;
                "new:1:bootmenu: asked to end after drive C was switched") ;;
                "new:0:") ;;  # the signal came after the switch had ended
                "old:$((128 + $(kill -l "$sig"))):") ;;  # before its handlers were installed
                *) fail "$what: pair $state, status $STATUS, message [$err]" ;;
            esac
            seen[$where/$state]=1
            expect_no_temporaries "$what" "$where"
        done
    done

    # Two switches at once: the later waits for the earlier and then switches whole.
    for round in 1 2 3 4; do
        [ "$where" = image ] && [ "$round" -gt 2 ] && break
        rounds=$((rounds + 1))
        reset_pair "$where"
        start_apply 1 one "${env_words[@]}"
        first=$PID
        start_apply 2 two "${env_words[@]}"
        second=$PID
        finish "$first"
        status_one=$STATUS
        finish "$second"
        [ "$status_one:$STATUS" = 0:0 ] ||
            fail "$where, two at once: statuses $status_one and $STATUS: $(cat "$WORK/err.one" "$WORK/err.two")"
        state=$(pair_state "$where")
        case $state in new | two) ;; *) fail "$where, two at once: drive C holds $state" ;; esac
        expect_no_temporaries "$where, two at once" "$where"
    done
done

# Killed outright while staging (large files, so that the staging is seen; tried again when
# the run was quicker than the look): its temporary files stay until the next run removes
# them.
head -c 32000000 /dev/zero | tr '\0' 'k' >"$RUN/sysexec.009"
head -c 32000000 /dev/zero | tr '\0' 'K' >"$RUN/syscfg.009"
caught=
for attempt in 1 2 3 4 5; do
    reset_pair directory
    start_apply 9 kill
    wait_running
    for _ in $(seq 1 400); do
        [ -n "$(find "$DRIVE_C" -name '.bootmenu~*')" ] && break
        [ "$(readlink "/proc/$PID/cwd" 2>/dev/null)" = "$RUN" ] || break
        sleep 0.01
    done
    signal_program KILL
    finish "$PID"
    if [ -n "$(find "$DRIVE_C" -name '.bootmenu~*')" ]; then
        caught=$attempt
        break
    fi
done
[ -n "$caught" ] || fail "SIGKILL: no temporary file was seen in 5 runs"
run -- --apply 2
expect_status 0
[ "$(pair_state directory)" = two ] || fail "SIGKILL: the next run did not switch"
expect_no_temporaries "the run after SIGKILL" directory
echo "rounds: $rounds, states seen: ${!seen[*]}"
pass
