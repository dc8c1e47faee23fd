#!/usr/bin/env bash
# Keypad transmit and the keys of terminals that send other forms without it. Under st's
# entry, Delete and Insert work in a line entry both as st sends them in keypad mode
# (CSI 3 ~, CSI 2 ~) and without it (CSI P, CSI 4 h), and CSI P at the menu is no F1; under
# xterm's a bare CSI P is ignored. The program turns keypad transmit on when it starts and
# off whenever it gives the terminal back: at the end, at a stop, after a failure report.
# The keypad itself is never put in application mode (ESC =): it stays a numeric keypad.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_terminal.sh"
use_demo

# The confirmation's line entry (row 14) shows the text given, the prompt before it.
entry_is() { wait_for_text "\(y/n\) $1 *\$" || fail "[$2] the entry is not '$1': $(row 14)"; }

start_recorded "TERM=st-256color"
wait_for_text 'm a k e  y o u r' || fail "no menu"
text $'\e[P'        # st's Delete without keypad mode: no F1 at the menu
keys Down
wait_for_highlight 2
send_key_of st-256color kf3
wait_for_text 'Are You sure' || fail "F3 gave no confirmation"
# (The arrows are the menu's keys while it asks: Home and End move in the entry.)
text xyes; keys Home
text $'\e[P'        # Delete without keypad mode
entry_is yes "st, CSI P"
text $'\e[3~'       # Delete in keypad mode
entry_is es "st, CSI 3 ~"
text $'\e[4h'       # Insert without keypad mode: insert mode
text y
entry_is yes "st, CSI 4 h"
text $'\e[2~'       # Insert in keypad mode: overwrite again
text x
entry_is yxs "st, CSI 2 ~"
keys End BSpace BSpace BSpace; text yes
entry_is yes "st, End"
keys Enter
wait_for_text 'm a k e  y o u r' || fail "no menu after \"yes\""
send_key_of st-256color kf1
wait_for_text 'The current configuration level is for:' || fail "F1 did not quit"
expect_status 0
stop_recording
# Keypad transmit on at the start, off at the end (after the last time it was turned on).
grep -aq $'\e\[?1h' "$WORK/out" || fail "keypad transmit was not turned on"
! grep -aq $'\e=' "$WORK/out" || fail "the keypad was put in application mode"
last=$(grep -aoP '\x1b\[\?1[hl]' "$WORK/out" | tail -1 | cat -v)
[ "$last" = '^[[?1l' ] || fail "keypad transmit was left on: last '$last'"

# Keypad transmit is given back on the other ways out too: a stop, and the failure report.
keypad_left_off() {
    local last
    last=$(grep -aoP '\x1b\[\?1[hl]' "$WORK/out" | tail -1 | cat -v)
    [ "$last" = '^[[?1l' ] || fail "[$1] keypad transmit was left on: last '$last'"
}
start_recorded "TERM=st-256color"
wait_for_text 'm a k e  y o u r' || fail "[stop] no menu"
kill -TSTP "$(program_pid)"
wait_for_text 'Stopped' || fail "[stop] the program did not stop"
keypad_left_off stop
stop_server
mv "$RUN/bootmenu.da\$" "$WORK/menu"
start_recorded "TERM=st-256color"
wait_for_text 'Hit any key to return to system' || fail "[failure] no report"
press_until_exit
expect_status 1
stop_recording
keypad_left_off failure
mv "$WORK/menu" "$RUN/bootmenu.da\$"

# xterm's entry: CSI P is no key; the program goes on and the next key counts. Modified
# function keys and arrows are not the plain keys: Shift+F1 does not quit, Ctrl+F10 does not
# switch, Ctrl+Down and Shift+Down do not move, Alt+Down arrives whole (no Esc, no Down).
# The keypad's application codes, where a terminal still sends them, are keypad keys:
# its Down (ESC O r) moves, never types or acts as an F-key.
start_recorded "TERM=xterm-256color"
wait_for_text 'm a k e  y o u r' || fail "[xterm] no menu"
text $'\e[P'
keys Down
wait_for_highlight 2
program_pid >/dev/null || fail "[xterm] the program ended on CSI P"
pid=$(program_pid) || fail "[xterm] no program"
before=$(bytes_read "$pid")
text $'\e[1;2P\e[21;5~\e[1;5B\e[1;2B\e\e[B'
wait_for_keys_taken "$pid" "$before" 29
slot_highlighted 2 || fail "[xterm] a modified key moved the highlight"
text $'\eOr'
wait_for_highlight 3
[ -s "$WORK/status" ] && fail "[xterm] a modified F-key ended the program"
program_pid >/dev/null || fail "[xterm] the program ended on a modified key"
send_key_of xterm-256color kf1
wait_for_text 'The current configuration level is for:' || fail "[xterm] F1 did not quit"
expect_status 0
stop_recording
pass
