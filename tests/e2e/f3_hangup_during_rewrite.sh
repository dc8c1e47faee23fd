#!/usr/bin/env bash
# The terminal goes away while a slot file is being rewritten: the program ends and leaves
# the old slot file and the menu file byte for byte, and no scratch file.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_f3.sh"

use_demo
f3_start

f3_rewrite_to_line_2 "Lost edit"
text "BUFFERS=30"

program=$(program_pid) || fail "the program's process was not found"
tm kill-server
expect_gone "$program" "the program still runs after its terminal went away"
f3_expect_files_unchanged
pass
