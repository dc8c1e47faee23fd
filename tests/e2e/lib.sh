# Shared steps of the end-to-end tests: the built program in a real terminal (tmux, 80x25).
# A case script sources this file, is called with the path of the binary, and exits non-zero
# on the first failed check, naming the case and showing the screen.
set -u

BIN=$(realpath "$1")
CELLS=$(realpath "${2:-$(dirname "$1")/tests/ansi_cells}")
CASE=$(basename "$0" .sh)
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/bootmenu-e2e.XXXXXX")
RUN="$WORK/run"      # the program's working directory
DRIVE_C="$WORK/c"    # drive C
SESSION="bm-e2e-$CASE-$$"
SOCKET="$WORK/tmux.sock"
mkdir -p "$RUN" "$DRIVE_C"
source "$ROOT/tests/shell/tmux.sh"

e2e_cleanup() {
    tm kill-server 2>/dev/null
    # The shell may still be writing as it ends: try again for a moment.
    for _ in 1 2 3 4 5; do
        rm -rf "$WORK" 2>/dev/null && return 0
        sleep 0.1
    done
}
trap e2e_cleanup EXIT

# Starts a shell in an 80x25 terminal and runs the program in it with the given extra
# environment ("NAME=value" words). The exit status lands in $WORK/status.
start_program() {
    start_shell
    run_program "$@"
}

# Runs the program again at the shell's prompt, as start_program does.
run_program() {
    rm -f "$WORK/status"
    run_in_shell "clear; env BOOTMENU_DRIVE_C='$DRIVE_C' $* '$BIN'"
}

# Starts the program, moves the highlight to slot N with the keys given, switches to it with
# F10 and expects the program to end with status 0.
apply_from_menu() {  # slot, keys...
    local n=$1
    shift
    start_program
    wait_for_text 'm a k e  y o u r' || fail "no menu"
    keys "$@"
    wait_for_highlight "$n"
    keys F10
    expect_status 0
}

# With c:\config.sys missing: starts the program, F1, the failure report ended by a key with
# status 1, and then the line that names the file and drive C's directory ($DRIVE_C); fails
# with the words given when that line is not there.
expect_f1_names_drive_c() {
    start_program
    wait_for_text 'm a k e  y o u r' || fail "no menu"
    keys F1
    wait_for_text 'Hit any key to return to system' || fail "no report for F1"
    press_until_exit
    expect_status 1
    wait_for_text "^bootmenu: c:.config.sys: File not found in $DRIVE_C\$" || fail "$1"
}

# Waits up to ${3:-5} seconds for process PID to end; fails with the given words if it still runs.
expect_gone() {
    local pid=$1 what=$2 limit=${3:-5} i
    for ((i = 0; i < limit * 20; i++)); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.05
    done
    kill -0 "$pid" 2>/dev/null || return 0
    fail "$what"
}

# Runs a check (a command or function) again and again until it succeeds, for up to
# ${2:-5} seconds; the screen may still be on its way to the terminal.
eventually() {
    local check=$1 limit=${2:-5} i
    for ((i = 0; i < limit * 10; i++)); do
        "$check" 2>/dev/null && return 0
        sleep 0.1
    done
    "$check"
}

# Whether slot N's entry is the highlighted one: its number blinks in bright white.
slot_highlighted() { [ "$(slot_colours "$1" | cut -c3-4)" = FF ]; }

# Row R with each character that is not a blank replaced by its foreground colour (as fg_row
# gives it) or, with a second argument, by that: a blank's foreground cannot be seen, and the
# program leaves it as it was beside blinking text.
text_fg() {
    local LC_ALL=C.UTF-8 text colours out="" i c
    text=$(row "$1")
    colours=$(fg_row "$1")
    for ((i = 0; i < ${#colours}; i++)); do
        c=${text:i:1}
        if [ -z "$c" ] || [ "$c" = " " ]; then
            out+=" "
        else
            out+=${2:-${colours:i:1}}
        fi
    done
    printf '%s\n' "$out"
}

# Bytes the process PID has read so far, from its terminal and from files.
bytes_read() { awk '/^rchar:/ { print $2 }' "/proc/$1/io"; }

# Whether PID is blocked waiting for input with no time limit: in poll(2) with an infinite
# timeout (x86-64 system call 7, timeout -1), not in a timed pause.
waiting_for_input() {
    local call
    read -r -a call <"/proc/$1/syscall" 2>/dev/null || return 1
    [ "${call[0]}" = 7 ] && [ "${call[3]}" = 0xffffffff ]
}

# Waits until PID has read at least COUNT bytes more than BEFORE (what bytes_read said before
# the keys were sent) and waits for input again: the keys have been taken and handled.
wait_for_keys_taken() {
    local pid=$1 before=$2 count=$3 i
    for ((i = 0; i < 100; i++)); do
        if [ "$(bytes_read "$pid")" -ge $((before + count)) ] && waiting_for_input "$pid"; then
            return 0
        fi
        sleep 0.05
    done
    fail "the program did not take the keys and wait again"
}

# After the program has ended: the shell echoes what is typed and the cursor is shown.
expect_sane_terminal() {
    text "echo sane-\$((40+2))"
    keys Enter
    wait_for_text 'sane-42' 5 || fail "the terminal does not work normally after the program"
    screen | grep -q 'echo sane-\$((40+2))' || fail "typed text is not echoed after the program"
    [ "$(tm display-message -p -t "$SESSION" '#{cursor_flag}')" = 1 ] || fail "the cursor is hidden"
}

