# Steps for cases that start the program many times in one script (a table of runs): each
# run starts from a fresh copy of the demo configuration in a fresh terminal. A case sources
# lib.sh, then this file.

RUNS=0

# A new terminal and a fresh demo configuration, saved to $WORK/before for the comparison.
fresh_run() {
    stop_server
    rm -rf "$RUN" "$DRIVE_C" "$WORK/before" "$WORK/status"
    mkdir -p "$RUN" "$DRIVE_C"
    use_demo
    RUNS=$((RUNS + 1))
}

# Each entry of a directory: its name, type, mode, link target and, for a file, its checksum.
file_list() {
    (cd "$1" && find . -mindepth 1 -printf '%p %y %m %l\n' | sort &&
        find . -type f -exec md5sum {} + | sort -k 2)
}

save_files() {
    mkdir -p "$WORK/before"
    file_list "$RUN" > "$WORK/before/run"
    file_list "$DRIVE_C" > "$WORK/before/c"
    cp -a "$DRIVE_C" "$WORK/before/drive_c"
}

# Every file as it was (content, mode, links), and nothing beside them.
expect_files_unchanged() {
    file_list "$RUN" | diff "$WORK/before/run" - >/dev/null ||
        fail "$1: files changed: $(file_list "$RUN" | diff "$WORK/before/run" -)"
    file_list "$DRIVE_C" | diff "$WORK/before/c" - >/dev/null || fail "$1: drive C changed"
}

expect_no_leftovers() {
    local left
    left=$(find "$RUN" "$DRIVE_C" -mindepth 1 \( -name '.*' -o -iname config.000 -o -iname chartemp.000 -o -iname bootmenu.tmp \) -print)
    [ -z "$left" ] || fail "$1: left behind: $left"
}

# Ends the program by a signal (TERM, HUP, QUIT) or by closing its window ("window"), and
# waits until it has gone; after a signal the exit status is 1 and the terminal works.
end_program_by() {
    local how=$1 what=$2 program
    program=$(program_pid) || fail "$what: the program's process was not found"
    if [ "$how" = window ]; then
        tm kill-server
    else
        kill -"$how" "$program"
    fi
    expect_gone "$program" "$what: the program still runs"
    if [ "$how" != window ]; then
        expect_status 1
        expect_sane_terminal
    fi
}

# Like start_program, under a file-size limit of the given number of KiB for the program.
start_program_limited() {
    local kib=$1
    shift
    start_shell
    run_in_shell "clear; (ulimit -f $kib; exec env BOOTMENU_DRIVE_C='$DRIVE_C' $* '$BIN')"
}

# A failure report: a key at its closing prompt ends the program with status 1 and the
# terminal usable.
expect_report_end() {
    wait_for_text 'Hit any key to return to system' || fail "$1: no failure report"
    press_until_exit
    expect_status 1
    expect_sane_terminal
}
