#!/usr/bin/env bash
# Ctrl+C while a slot file is being rewritten: "*Break*", the closing prompt, exit status 1,
# and the old slot file and menu file byte for byte.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_f3.sh"

use_demo
cp -r "$RUN" "$WORK/before"
start_program
wait_for_text 'm a k e' || fail "no main menu"

f3_new_description "Broken edit"
f3_to_hardcopy_question
text n; keys Enter
wait_for_text 'Line  1 :' || fail "no first numbered line"
text "FILES=40"; keys Enter
wait_for_text 'Line  2 :' || fail "no second numbered line"
text "BUF"; keys C-c
wait_for_text 'Line  2 :  BUF\*Break\*' || fail "no *Break* behind the text"
f3_expect_failure_end
pass
