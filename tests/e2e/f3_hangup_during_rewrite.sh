#!/usr/bin/env bash
# The terminal goes away while a slot file is being rewritten: the program ends and leaves
# the old slot file and the menu file byte for byte, and no scratch file.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_f3.sh"

use_demo
cp -r "$RUN" "$WORK/before"
start_program
wait_for_text 'm a k e' || fail "no main menu"

f3_new_description "Lost edit"
f3_to_hardcopy_question
keys Enter
wait_for_text 'Line  1 :' || fail "no first numbered line"
text "FILES=40"; keys Enter
wait_for_text 'Line  2 :' || fail "no second numbered line"
text "BUFFERS=30"

program=$(program_pid) || fail "the program's process was not found"
tm kill-server
expect_gone "$program" "the program still runs after its terminal went away"
f3_expect_files_unchanged
pass
