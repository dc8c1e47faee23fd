#!/usr/bin/env bash
# Ctrl+C while a slot file is being rewritten: "*Break*", the closing prompt, exit status 1,
# and the old slot file and menu file byte for byte.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_f3.sh"

use_demo
f3_start

f3_rewrite_to_line_2 "Broken edit" n
text "BUF"; keys C-c
wait_for_text 'Line  2 :  BUF\*Break\*' || fail "no *Break* behind the text"
f3_expect_failure_end
pass
