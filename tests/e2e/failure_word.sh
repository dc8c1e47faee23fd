#!/usr/bin/env bash
# After the failure report and the key that ends it, one line on standard error names the
# file that failed and where it was looked for; the report itself is unchanged.
source "$(dirname "$0")/lib.sh"
use_demo
rm "$RUN/bootmenu.da\$"
start_program
wait_for_text 'Hit any key to return to system' || fail "no report"
screen | grep -q '^bootmenu:' && fail "the word came before the report ended"
press_until_exit
expect_status 1
wait_for_text "^bootmenu: bootmenu.da\\\$: File not found in $RUN\$" || fail "no word after the report"
expect_sane_terminal

# A file on drive C is named with drive C's directory.
stop_server
rm -f "$WORK/status"
cp "$ROOT/demo/bootmenu.da\$" "$RUN/"
rm "$DRIVE_C/config.sys"
expect_f1_names_drive_c "no word naming drive C"
pass
