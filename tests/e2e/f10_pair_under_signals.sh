#!/usr/bin/env bash
# SIGTERM, SIGHUP or a closed window at moments spread over F10's two copies (large slot
# files, so that the copies take a while): drive C ends with both old start-up files or both
# new ones, never one of each, and no temporary file is left.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_runs.sh"

pair_state() {
    local a=old c=old
    cmp -s "$RUN/sysexec.001" "$DRIVE_C/autoexec.bat" && a=new
    cmp -s "$RUN/syscfg.001" "$DRIVE_C/config.sys" && c=new
    echo "$a/$c"
}

declare -A seen=()
for how in TERM HUP window; do
    for delay in 0 0.05 0.15 0.3; do
        fresh_run
        head -c 24000000 /dev/zero | tr '\0' 'a' > "$RUN/sysexec.001"
        head -c 24000000 /dev/zero | tr '\0' 'c' > "$RUN/syscfg.001"
        start_program
        wait_for_text 'm a k e  y o u r' || fail "no menu"
        program=$(program_pid) || fail "the program's process was not found"
        keys F10
        sleep "$delay"
        if [ "$how" = window ]; then tm kill-server; else kill -"$how" "$program"; fi
        for ((i = 0; i < 200; i++)); do
            kill -0 "$program" 2>/dev/null || break
            sleep 0.05
        done
        kill -0 "$program" 2>/dev/null && fail "$how after $delay s: the program still runs"
        state=$(pair_state)
        case $state in
            old/old | new/new) ;;
            *) fail "$how after $delay s: drive C holds half a pair ($state)" ;;
        esac
        seen[$state]=1
        expect_no_leftovers "$how after $delay s"
    done
done
echo "runs: $RUNS, pair states seen: ${!seen[*]}"
pass
