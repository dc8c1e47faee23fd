#!/usr/bin/env bash
# A window smaller than 80x25 shows a notice; keys typed meanwhile are dropped rather than
# acting on a screen nobody can see, and the menu comes back when the window is large again.
source "$(dirname "$0")/lib.sh"
use_demo
start_program
wait_for_text 'm a k e  y o u r' || fail "no menu"
cp "$DRIVE_C/config.sys" "$WORK/config.before"
tm set-option -t "$SESSION" window-size manual >/dev/null
tm resize-window -t "$SESSION" -x 60 -y 20
wait_for_text '80 x 25' 5 || fail "no notice in a small window"
pid=$(program_pid) || fail "cannot find the program's process"
before=$(bytes_read "$pid")
keys Down F10
# Down and F10 are 3 and 5 bytes ("\x1b[B", "\x1b[21~"): read, dropped, and waiting again.
wait_for_keys_taken "$pid" "$before" 8
[ -s "$WORK/status" ] && fail "F10 acted while the menu could not be seen"
tm resize-window -t "$SESSION" -x 80 -y 25
wait_for_text 'm a k e  y o u r' 5 || fail "the menu did not come back"
cmp "$WORK/config.before" "$DRIVE_C/config.sys" || fail "config.sys changed"
[ "$(fg_row 10 | cut -c7-8)" = FF ] || fail "slot 1 should still be highlighted: $(fg_row 10)"
keys F1
expect_status 0
pass
