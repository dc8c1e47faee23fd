# Steps that every end-to-end case in tmux shares, whatever runs in the pane: the terminal and
# its shell, typing, reading the screen and its colours, the program's process and exit status,
# failing with the screen shown. The sourcing script sets CASE, ROOT, WORK, RUN, DRIVE_C,
# SESSION, SOCKET and CELLS first; WAIT_LIMIT is the seconds wait_for_text and wait_exit wait by
# default (10), and PROGRAM_COMM, when set, the name the program's process must have.

tm() { tmux -S "$SOCKET" "$@"; }

# Ends the tmux server; the next session gets a server on a socket of its own, so it never
# reaches the old one while that exits ("server exited unexpectedly").
SERVERS=0
stop_server() {
    tm kill-server 2>/dev/null
    SERVERS=$((SERVERS + 1))
    # In the case's own folder: a name made from the old one could lose that folder where
    # its random part begins with a digit, and so be shared with another case.
    SOCKET="$WORK/tmux.$SERVERS.sock"
}

fail() {
    echo "FAIL [$CASE]: $*" >&2
    echo "--- screen ---" >&2
    tm capture-pane -p -t "$SESSION" 2>/dev/null >&2
    exit 1
}

# Copies the demo configuration into the working directory and its start-up files to drive C.
use_demo() {
    cp -r "$ROOT"/demo/. "$RUN"/
    mv "$RUN/config.sys" "$RUN/autoexec.bat" "$DRIVE_C"/
}

# tmux key names: Down, F10, Enter, Escape, C-c; a word given with -l is typed as text.
keys() { tm send-keys -t "$SESSION" "$@"; }
text() { tm send-keys -t "$SESSION" -l "$1"; }

screen() { tm capture-pane -p -t "$SESSION"; }
screen_colours() { tm capture-pane -p -e -t "$SESSION"; }
row() { screen | sed -n "${1}p"; }
# Colour letters of row N, one per cell: foreground PC colour in hex (upper case: blinking).
fg_row() { tm capture-pane -p -e -N -t "$SESSION" | "$CELLS" fg | sed -n "${1}p"; }
bg_row() { tm capture-pane -p -e -N -t "$SESSION" | "$CELLS" bg | sed -n "${1}p"; }
cursor() { tm display-message -p -t "$SESSION" '#{cursor_y} #{cursor_x}'; }

# Waits until the screen matches an extended regular expression.
wait_for_text() {
    local pattern=$1 limit=${2:-${WAIT_LIMIT:-10}} i
    for ((i = 0; i < limit * 20; i++)); do
        if tm capture-pane -p -t "$SESSION" 2>/dev/null | grep -Eq -- "$pattern"; then
            return 0
        fi
        sleep 0.05
    done
    return 1
}

# Checks that row N of the screen is exactly the text given (trailing blanks ignored).
expect_row() {
    local n=$1 want=$2 got
    got=$(row "$n" | sed 's/ *$//')
    want=$(printf '%s' "$want" | sed 's/ *$//')
    [ "$got" = "$want" ] || fail "row $n: expected [$want], got [$got]"
}

pass() { echo "PASS [$CASE]"; exit 0; }

# Starts a shell with a clean environment (and the given extra "NAME=value" words) in a terminal
# of 80x25 (COLS x ROWS when set), and waits for its prompt.
start_shell() {
    tm -f /dev/null new-session -d -s "$SESSION" -x "${COLS:-80}" -y "${ROWS:-25}" -c "$RUN" \
        "env -i HOME=$WORK HISTFILE=/dev/null TERM=xterm-256color LANG=C.UTF-8 PATH=/usr/bin:/bin $* PS1='$ ' bash --norc --noprofile -i"
    tm set-option -t "$SESSION" status off >/dev/null
    wait_for_text '\$' 5 || fail "the shell did not start"
}

# Types a shell command and Enter; the command's exit status lands in $WORK/status.
run_in_shell() {
    tm send-keys -t "$SESSION" -l "$1; echo \$? > '$WORK/status'"
    tm send-keys -t "$SESSION" Enter
}

# The process id of the program running under the pane's shell.
program_pid() {
    local shell pid
    shell=$(tm display-message -p -t "$SESSION" '#{pane_pid}')
    pid=$(ps -o pid= --ppid "$shell" | head -n 1 | tr -d ' ')
    [ -n "$pid" ] || return 1
    [ -z "${PROGRAM_COMM:-}" ] || [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$PROGRAM_COMM" ] ||
        return 1
    echo "$pid"
}

# Waits for the program to end and prints its exit status.
wait_exit() {
    local limit=${1:-${WAIT_LIMIT:-10}} i
    for ((i = 0; i < limit * 20; i++)); do
        if [ -s "$WORK/status" ]; then
            cat "$WORK/status"
            return 0
        fi
        sleep 0.05
    done
    fail "the program did not end"
}

expect_status() {
    local want=$1 got
    got=$(wait_exit "${2:-${WAIT_LIMIT:-10}}")
    [ "$got" = "$want" ] || fail "exit status: expected $want, got $got"
}

# Presses a key until the program has ended: a report that waits for a key first lets a
# moment pass and drops what was typed meanwhile. Enter does nothing at the shell's prompt.
press_until_exit() {
    local i
    for ((i = 0; i < 40; i++)); do
        [ -s "$WORK/status" ] && return 0
        keys "${1:-Enter}"
        sleep 0.25
    done
}

# The foreground colour letters of the four cells of slot N's "NN) " in the menu.
slot_colours() {
    local n=$1 r c
    if [ "$n" -le 10 ]; then r=$((n + 9)) c=5; else r=$((n - 1)) c=45; fi
    fg_row "$r" | cut -c"$c-$((c + 3))"
}

# Waits until slot N is highlighted (slot_highlighted, of the sourcing script, says whether it
# is): the moves typed before have all been handled.
wait_for_highlight() {
    local n=$1 i
    for ((i = 0; i < 100; i++)); do
        slot_highlighted "$n" && return 0
        sleep 0.05
    done
    fail "slot $n is not highlighted"
}
