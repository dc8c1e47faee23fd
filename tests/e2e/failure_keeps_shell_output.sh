#!/usr/bin/env bash
# A failure before the menu (no bootmenu.da$) leaves what the shell showed: the report comes
# below it, nothing above is cleared or overwritten.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_terminal.sh"
use_demo
rm "$RUN/bootmenu.da\$"
start_recorded "TERM=xterm-256color"
wait_for_text 'Hit any key to return to system' || fail "no report"
press_until_exit
expect_status 1
stop_recording
first=$(screen | grep -n "status'" | head -1 | cut -d: -f1)
[ -n "$first" ] || fail "the command line the shell showed is gone"
report=$(screen | grep -n '^File not found' | cut -d: -f1)
[ -n "$report" ] && [ "$report" -gt "$first" ] || fail "the report is not below the command line"
expect_row $((report + 2)) "Hit any key to return to system"
expect_not_recorded '\x1b\[[0-9;]*[HJ]' "the screen was cleared or the cursor placed"
expect_sane_terminal
pass
