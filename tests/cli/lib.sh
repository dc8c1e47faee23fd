# Shared steps of the command-line tests: the built program run without a terminal (no
# controlling terminal, standard input from /dev/null), its output and status captured.
# A case script sources this file, is called with the path of the binary, and exits non-zero
# on the first failed check.
set -u

BIN=$(realpath "$1")
CASE=$(basename "$0" .sh)
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/bootmenu-cli.XXXXXX")
RUN="$WORK/run"      # the program's working directory
DRIVE_C="$WORK/c"    # drive C
mkdir -p "$RUN" "$DRIVE_C"
trap 'rm -rf "$WORK"' EXIT

fail() {
    echo "FAIL [$CASE]: $*" >&2
    echo "--- stdout ---" >&2
    cat "$WORK/out" >&2 2>/dev/null
    echo "--- stderr ---" >&2
    cat "$WORK/err" >&2 2>/dev/null
    exit 1
}

pass() { echo "PASS [$CASE]"; exit 0; }

# Copies the demo configuration into the working directory and its start-up files to drive C.
use_demo() {
    cp -r "$ROOT"/demo/. "$RUN"/
    mv "$RUN/config.sys" "$RUN/autoexec.bat" "$DRIVE_C"/
}

# Runs the program in $RUN with the given arguments, detached from any terminal, with a
# clean environment in which drive C is $DRIVE_C; extra "NAME=value" words go before "--".
# Sets STATUS; the output is in $WORK/out and $WORK/err.
run() {
    local env_words=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        env_words+=("$1")
        shift
    done
    [ "${1:-}" = "--" ] && shift
    STATUS=0
    (cd "$RUN" && setsid -w env -i PATH=/usr/bin:/bin LANG=C.UTF-8 BOOTMENU_DRIVE_C="$DRIVE_C" \
        "${env_words[@]}" "$BIN" "$@" </dev/null >"$WORK/out" 2>"$WORK/err") || STATUS=$?
}

expect_status() { [ "$STATUS" = "$1" ] || fail "exit status: expected $1, got $STATUS"; }
expect_out() { [ "$(cat "$WORK/out")" = "$1" ] || fail "standard output: expected [$1]"; }
expect_err() { [ "$(cat "$WORK/err")" = "$1" ] || fail "standard error: expected [$1]"; }
expect_no_out() { [ ! -s "$WORK/out" ] || fail "standard output should be empty"; }
expect_no_err() { [ ! -s "$WORK/err" ] || fail "standard error should be empty"; }
# --current's output for drive C holding the given config.sys: its first line, up to a comma.
expect_current() { expect_out "$(head -n 1 "$1" | tr -d '\r' | cut -d, -f1)"; }

# Drive C at the given place (an image, a device, a virtual disk) holding the demo's start-up
# files: --current reads its config.sys, and --apply switches it to the slot given, silently.
expect_reads_and_switches() {  # drive C, slot
    run BOOTMENU_DRIVE_C="$1" -- --current
    expect_status 0
    expect_current "$DRIVE_C/config.sys"
    run BOOTMENU_DRIVE_C="$1" -- --apply "$2"
    expect_status 0
    expect_no_err
}

# Writes a restart program that records its arguments (one a line) in $WORK/restarted, and
# its working directory, drive C and printer in $WORK/restart-env.
make_restart_script() {
    cat >"$WORK/restart.sh" <<'SCRIPT'
#!/bin/sh
printf '%s\n' "$#" "$@" > "$(dirname "$0")/restarted"
printf '%s\n' "$PWD" "$BOOTMENU_DRIVE_C" "${BOOTMENU_LPT1:-}" > "$(dirname "$0")/restart-env"
echo "restart program ran"
SCRIPT
    chmod +x "$WORK/restart.sh"
}
