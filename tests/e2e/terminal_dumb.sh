#!/usr/bin/env bash
# A terminal that cannot place the cursor (dumb, an unknown TERM) is refused before anything
# is written to it: the message on standard error, status 2, not one escape sequence. An
# entry that cannot be read for another reason (no file descriptor left) names that reason.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_terminal.sh"
use_demo
for term in dumb no-such-terminal; do
    start_recorded "TERM=$term"
    expect_status 2
    stop_recording
    [ "$(cat "$WORK/stderr")" = "bootmenu: the terminal '$term' cannot show the menu" ] ||
        fail "[$term] standard error: $(cat "$WORK/stderr")"
    expect_not_recorded '\x1b' "[$term] an escape sequence was written"
    expect_sane_terminal
done

# Four descriptors: the standard ones and the terminal's, none for the entry's file.
start_recorded "TERM=xterm-256color sh -c 'ulimit -n 4; exec \"\$0\"'"
expect_status 2
stop_recording
[ "$(cat "$WORK/stderr")" = "bootmenu: cannot read the description of the terminal 'xterm-256color': Too many open files" ] ||
    fail "[open-file limit] standard error: $(cat "$WORK/stderr")"
expect_not_recorded '\x1b' "[open-file limit] an escape sequence was written"
pass
