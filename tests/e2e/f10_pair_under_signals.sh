#!/usr/bin/env bash
# SIGTERM, SIGHUP or a closed window at moments spread over F10's two copies (large slot
# files, so that the copies take a while), on a directory and on a disk image: drive C ends
# with both old start-up files or both new ones, never one of each, and no temporary file is
# left.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_runs.sh"
source "$(dirname "$0")/lib_image.sh"

# Whether each start-up file of drive C is still the old one or slot 1's: "old/new" and so on.
directory_state() {
    local a=old c=old
    cmp -s "$RUN/sysexec.001" "$DRIVE_C/autoexec.bat" && a=new
    cmp -s "$RUN/syscfg.001" "$DRIVE_C/config.sys" && c=new
    echo "$a/$c"
}
image_state() {
    local a=old c=old
    mtype -i "$IMAGE_AT" ::/AUTOEXEC.BAT | cmp -s - "$RUN/sysexec.001" && a=new
    mtype -i "$IMAGE_AT" ::/CONFIG.SYS | cmp -s - "$RUN/syscfg.001" && c=new
    echo "$a/$c"
}

# F10 on slot 1, with slot files of BYTES bytes each, ended by each way of HOWS after each of
# DELAYS seconds, with drive C in PLACE (directory or image); an image's failures say so.
declare -A seen=()
f10_interrupted() {  # place, bytes, hows, delays
    local place=$1 bytes=$2 how delay env program state what
    for how in $3; do
        for delay in $4; do
            fresh_run
            env= what="$how after $delay s"
            if [ "$place" = image ]; then
                make_image
                env="BOOTMENU_DRIVE_C=$IMAGE:2" what="image, $what"
            fi
            head -c "$bytes" /dev/zero | tr '\0' 'a' > "$RUN/sysexec.001"
            head -c "$bytes" /dev/zero | tr '\0' 'c' > "$RUN/syscfg.001"
            start_program $env
            wait_for_text 'm a k e  y o u r' || fail "${env:+image: }no menu"
            program=$(program_pid) || fail "${env:+image: }the program's process was not found"
            keys F10
            sleep "$delay"
            if [ "$how" = window ]; then tm kill-server; else kill -"$how" "$program"; fi
            expect_gone "$program" "$what: the program still runs" 10
            state=$("${place}_state")
            case $state in
                old/old | new/new) ;;
                *) fail "$what: drive C holds half a pair ($state)" ;;
            esac
            seen[${env:+image-}$state]=1
            [ "$place" = directory ] || expect_clean_image
            expect_no_leftovers "$what"
        done
    done
}

f10_interrupted directory 24000000 "TERM HUP window" "0 0.05 0.15 0.3"
# The same into a disk image, where mtools does the writing: its runs are in a process group
# of their own, so the hang-up of a closed window reaches only the program, which decides.
f10_interrupted image 3000000 "HUP window" "0.1 0.4"
echo "runs: $RUNS, pair states seen: ${!seen[*]}"
pass
