#!/usr/bin/env bash
# F10 with a restart program: the files are written, the terminal is restored, and the
# program named by BOOTMENU_RESTART replaces bootmenu with the slot number as its argument.
source "$(dirname "$0")/lib.sh"
use_demo
cat >"$WORK/restart.sh" <<'SCRIPT'
#!/bin/sh
# Records the arguments and whether the terminal is back in its usual (echoing, line) mode.
printf '%s\n' "$#" "$@" > "$(dirname "$0")/restarted"
stty -a > "$(dirname "$0")/stty" 2>&1
cat "$(dirname "$0")/c/config.sys" > "$(dirname "$0")/seen-config"
echo "restarting with configuration $1"
SCRIPT
chmod +x "$WORK/restart.sh"
start_program "BOOTMENU_RESTART=$WORK/restart.sh"
wait_for_text 'm a k e  y o u r' || fail "no menu"
keys Down
sleep 0.3
keys F10
expect_status 0
[ "$(cat "$WORK/restarted")" = "$(printf '1\n2')" ] || fail "the restart program's argument"
cmp -s "$RUN/syscfg.002" "$WORK/seen-config" || fail "config.sys was not written before the restart"
grep -Eq '(^| )icanon( |$)' "$WORK/stty" || fail "the terminal was not restored before the restart"
grep -Eq '(^| )echo( |$)' "$WORK/stty" || fail "echo is off during the restart program"
wait_for_text 'restarting with configuration 2' || fail "the restart program's output"
screen | grep -q 'Reconfiguring Games: max free memory Config.sys' || fail "the progress lines are gone"
expect_sane_terminal

# A restart program that cannot be started: the message after the progress lines, status 1.
stop_server
rm -f "$WORK/status"
start_program "BOOTMENU_RESTART=no-such-restart"
wait_for_text 'm a k e  y o u r' || fail "no menu (second run)"
keys F10
expect_status 1
wait_for_text "^bootmenu: cannot start no-such-restart: No such file or directory" \
    || fail "no message for a restart program that cannot start"
pass
