#!/usr/bin/env bash
# The menu on terminals with fewer capabilities than xterm-256color: eight colours (xterm,
# linux, scoansi) and none (vt100, NO_COLOR). Each gets only sequences its terminfo entry
# has, shows the highlight, takes its own keys, and F4 tells colour from monochrome as shown.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_terminal.sh"
use_demo

# Eight colours: bright colours as bold on the base colour, never 90-107.
for term in xterm linux scoansi; do
    start_recorded "TERM=$term"
    walk_menu "$term" graphics 3  # the highlight: bold and blinking
    recorded_sgr_params | grep -Eqx '9[0-7]|10[0-7]' && fail "[$term] bright colour codes were sent"
    [ -s "$WORK/out" ] || fail "[$term] nothing recorded"
done
expect_not_recorded '\x1b\[[0-9]* q' "[scoansi] DECSCUSR sent"
expect_not_recorded '\x1b\[\?25' "[scoansi] DEC cursor visibility sent"

# The Linux console shapes the line entry's cursor with its own CSI ? N c (cnorm, cvvis).
start_recorded "TERM=linux"
wait_for_text 'm a k e  y o u r' || fail "[linux] no menu"
send_key_of linux kf3
wait_for_text 'Are You sure' || fail "[linux] no confirmation"
text yes; keys Enter
wait_for_text 'm a k e  y o u r' || fail "[linux] no menu after the confirmation"
send_key_of linux kf1
expect_status 0
stop_recording
grep -aqP '\x1b\[\?25h\x1b\[\?[08]c' "$WORK/out" || fail "[linux] the cursor was not shown in the console's form"
expect_not_recorded '\x1b\[[0-9]* q' "[linux] DECSCUSR sent"

# No colour: no colour codes at all, the highlight in reverse; F4 says monochrome.
for setting in "TERM=vt100" "TERM=xterm-256color NO_COLOR=1"; do
    start_recorded "$setting"
    term=${setting%% *}
    walk_menu "${term#TERM=}" ochrome 7  # bold, blinking and reverse
    recorded_sgr_params | grep -Eqx '3[0-9]|4[0-9]|9[0-7]|10[0-7]' && fail "[$setting] colour codes were sent"
done
# What vt100 lacks besides colour, in the C locale (line drawing in its alternate set).
start_recorded "TERM=vt100 LANG=C"
walk_menu vt100 ochrome 7
expect_not_recorded '\x1b\[\?25' "[vt100] cursor visibility sent"
expect_not_recorded '\x1b\[[0-9]*[Xd]' "[vt100] erase of characters or row position sent"
expect_not_recorded '\x1b\[[0-9]* q' "[vt100] DECSCUSR sent"
expect_not_recorded '\x1b\[[0-9;]*(22|25|27)m' "[vt100] single attributes switched off"
expect_not_recorded '[\x80-\xff]' "[vt100] bytes above ASCII in the C locale"
grep -aq $'\x0e' "$WORK/out" || fail "[vt100] the frame is not drawn in the line-drawing set"
pass
