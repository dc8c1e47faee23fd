#!/usr/bin/env bash
# The menu with options: -C finds the files from another directory and --printer overrides
# BOOTMENU_LPT1, so F3's hard copy lands in the file --printer names.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_f3.sh"
use_demo
# Started from / with -C; BOOTMENU_LPT1 names a port that is not there.
cat >"$WORK/with-options" <<SCRIPT
#!/bin/sh
cd /
exec "\$1" -C "$RUN" --printer "$WORK/printer.out"
SCRIPT
chmod +x "$WORK/with-options"
start_program "BOOTMENU_LPT1=$WORK/no-such-port/lpt1" "$WORK/with-options"
wait_for_text 'm a k e' || fail "no main menu with -C"
f3_new_description "Printed"
f3_to_hardcopy_question
text y; keys Enter
wait_for_text 'Line  1 :' || fail "no rewrite after the hard copy"
keys Enter
wait_for_text 'This is your old Autoexec.bat file' || fail "no batch review"
text n; keys Enter
wait_for_text 'm a k e' || fail "no menu after the edit"
head -n 1 "$WORK/printer.out" | grep -q '^REM Games with expanded memory' \
    || fail "the hard copy is not in the --printer file"
keys F1
expect_status 0
pass
