#!/usr/bin/env bash
# 1000 lines pasted at "Line 1 :" of a slot-file rewrite all arrive, in order, with no bell:
# a full type-ahead leaves the rest with the terminal instead of dropping it.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_f3.sh"

use_demo
start_program
wait_for_text 'm a k e  y o u r' || fail "no menu"
f3_new_description "Pasted"
f3_to_hardcopy_question
keys Enter
wait_for_text 'Line  1 :' || fail "no first numbered line"

for ((n = 1; n <= 1000; n++)); do printf 'REM pasted line %d of 1000\n' "$n"; done > "$WORK/paste"
tm load-buffer "$WORK/paste"
tm paste-buffer -t "$SESSION"   # each line feed is sent as Enter
wait_for_text 'Line  1001 :' 60 || fail "the pasted lines did not all arrive"
keys Enter
wait_for_text 'This is your old Autoexec.bat file' || fail "no batch review"
text n; keys Enter
wait_for_text 'm a k e  y o u r' || fail "no menu after the edit"

{ sed 's/$/\r/' "$WORK/paste"; printf '\r\n'; } > "$WORK/expected"
cmp "$WORK/expected" "$RUN/syscfg.003" || fail "syscfg.003 is not the 1000 pasted lines: $(wc -l < "$RUN/syscfg.003") lines"
keys F1
press_until_exit
expect_status 0
pass
