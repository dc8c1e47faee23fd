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

WAIT_LIMIT=20                # Wine starts slowly
PROGRAM_COMM=bootmenu.exe    # Wine's loader becomes the program's process
source "$ROOT/tests/shell/tmux.sh"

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
    start_shell "WINEPREFIX=$WINEPREFIX WINEDEBUG=-all"
    run_in_shell "${BEFORE:-clear}; env $* wine '$BIN' ${ARGS:-}"
}

# Whether slot N's number is bright white: the highlight (the console shows no blinking, so
# the colour is steady: a lower-case f).
slot_highlighted() { [ "$(slot_colours "$1")" = ffff ]; }
