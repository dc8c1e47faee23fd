# Steps that every end-to-end case in tmux shares, whatever runs in the pane: the terminal,
# typing, reading the screen and its colours, failing with the screen shown. The sourcing
# script sets CASE, ROOT, RUN, DRIVE_C, SESSION, SOCKET and CELLS first; WAIT_LIMIT is the
# seconds wait_for_text waits by default (10).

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
