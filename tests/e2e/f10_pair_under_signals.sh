#!/usr/bin/env bash
# SIGTERM, SIGHUP or a closed window at moments spread over F10's two copies (large slot
# files, so that the copies take a while), on a directory and on a disk image: drive C ends
# with both old start-up files or both new ones, never one of each, and no temporary file is
# left.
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
# The same into a disk image, where mtools does the writing: its runs are in a process group
# of their own, so the hang-up of a closed window reaches only the program, which decides.
source "$(dirname "$0")/lib_image.sh"
image_state() {
    local a=old c=old
    mtype -i "$IMAGE_AT" ::/AUTOEXEC.BAT | cmp -s - "$RUN/sysexec.001" && a=new
    mtype -i "$IMAGE_AT" ::/CONFIG.SYS | cmp -s - "$RUN/syscfg.001" && c=new
    echo "$a/$c"
}
for how in HUP window; do
    for delay in 0.1 0.4; do
        fresh_run
        make_image
        head -c 3000000 /dev/zero | tr '\0' 'a' > "$RUN/sysexec.001"
        head -c 3000000 /dev/zero | tr '\0' 'c' > "$RUN/syscfg.001"
        start_program "BOOTMENU_DRIVE_C=$IMAGE:2"
        wait_for_text 'm a k e  y o u r' || fail "image: no menu"
        program=$(program_pid) || fail "image: the program's process was not found"
        keys F10
        sleep "$delay"
        if [ "$how" = window ]; then tm kill-server; else kill -"$how" "$program"; fi
        for ((i = 0; i < 200; i++)); do
            kill -0 "$program" 2>/dev/null || break
            sleep 0.05
        done
        kill -0 "$program" 2>/dev/null && fail "image, $how after $delay s: the program still runs"
        state=$(image_state)
        case $state in
            old/old | new/new) ;;
            *) fail "image, $how after $delay s: drive C holds half a pair ($state)" ;;
        esac
        seen[image-$state]=1
        expect_clean_image
        expect_no_leftovers "image, $how after $delay s"
    done
done
echo "runs: $RUNS, pair states seen: ${!seen[*]}"
pass
