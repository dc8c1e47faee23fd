# Shared steps of the Windows end-to-end tests: bootmenu.exe under Wine in a real terminal
# (tmux, 80x25). Drive C is the Wine prefix's own (WINEPREFIX, prepared by scripts/wine-prefix);
# the cases take turns with it. A case sources this file and is called with the program's path.
set -u

: "${WINEPREFIX:?the Wine prefix must be set (ctest --preset windows sets it)}"
export WINEDEBUG=${WINEDEBUG:--all}
BIN=$(realpath "$1")
CASE=$(basename "$0" .sh)
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/bootmenu-e2e-windows.XXXXXX")
RUN="$WORK/run"                  # the program's working directory (Z:\... under Wine)
DRIVE_C="$WINEPREFIX/drive_c"    # the system's drive C
SESSION="bm-e2e-win-$CASE-$$"
SOCKET="$WORK/tmux.sock"
mkdir -p "$RUN"
rm -f "$DRIVE_C/autoexec.bat" "$DRIVE_C/config.sys"

# The colour reader of the captures, built for this machine (the build makes Windows programs).
CELLS="$WORK/ansi_cells"
c++ -std=c++20 -O1 -o "$CELLS" "$ROOT/tests/tools/ansi_cells.cpp" || exit 1

WAIT_LIMIT=20  # Wine starts slowly
source "$ROOT/tests/e2e/lib_tmux.sh"


# A path of this machine as the program under Wine names it (drive Z: is the root).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

e2e_cleanup() {
    tm kill-server 2>/dev/null
    rm -rf "$WORK" "$DRIVE_C/autoexec.bat" "$DRIVE_C/config.sys"
}
trap e2e_cleanup EXIT

# Runs the program under Wine in a shell of an 80x25 terminal (COLS x ROWS when set), with the
# given extra environment ("NAME=value" words) and the arguments in ARGS (words, already quoted
# for the shell), after the shell command BEFORE (default: clear). The exit status lands in
# $WORK/status.
start_program() {
    tm -f /dev/null new-session -d -s "$SESSION" -x "${COLS:-80}" -y "${ROWS:-25}" -c "$RUN" \
        "env -i HOME=$WORK HISTFILE=/dev/null TERM=xterm-256color LANG=C.UTF-8 PATH=/usr/bin:/bin WINEPREFIX=$WINEPREFIX WINEDEBUG=-all PS1='$ ' bash --norc --noprofile -i"
    tm set-option -t "$SESSION" status off >/dev/null
    wait_for_text '\$' 5 || fail "the shell did not start"
    tm send-keys -t "$SESSION" -l "${BEFORE:-clear}; env $* wine '$BIN' ${ARGS:-}; echo \$? > '$WORK/status'"
    tm send-keys -t "$SESSION" Enter
}

# The process of bootmenu.exe under the pane's shell (Wine's loader becomes it).
program_pid() {
    local shell pid
    shell=$(tm display-message -p -t "$SESSION" '#{pane_pid}')
    pid=$(ps -o pid= --ppid "$shell" | head -n 1 | tr -d ' ')
    [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = bootmenu.exe ] || return 1
    echo "$pid"
}

# Presses a key until the program has ended (a report drops what is typed for a moment).
press_until_exit() {
    local i
    for ((i = 0; i < 40; i++)); do
        [ -s "$WORK/status" ] && return 0
        keys "${1:-Enter}"
        sleep 0.25
    done
}

expect_status() {
    local want=$1 i
    for ((i = 0; i < ${2:-20} * 20; i++)); do
        if [ -s "$WORK/status" ]; then
            [ "$(cat "$WORK/status")" = "$want" ] || fail "exit status: expected $want, got $(cat "$WORK/status")"
            return 0
        fi
        sleep 0.05
    done
    fail "the program did not end"
}

# Whether slot N's number is bright white: the highlight (the console shows no blinking, so
# the colour is steady: a lower-case f).
slot_highlighted() {
    local n=$1 r c
    if [ "$n" -le 10 ]; then r=$((n + 9)) c=5; else r=$((n - 1)) c=45; fi
    [ "$(fg_row "$r" | cut -c"$c-$((c + 3))")" = ffff ]
}

wait_for_highlight() {
    local n=$1 i
    for ((i = 0; i < 100; i++)); do
        slot_highlighted "$n" && return 0
        sleep 0.05
    done
    fail "slot $n is not highlighted"
}

