#!/usr/bin/env bash
# A slot without its syscfg.NNN: the review ends the program with "File not found" before any
# question, and the menu file is unchanged.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_f3.sh"

use_demo
rm "$RUN/syscfg.003"
f3_start

f3_new_description "Never stored"
wait_for_text 'File not found in module BOOTMENU at address [0-9A-F]{4}:[0-9A-F]{4}' ||
    fail "no failure report"
screen | grep -q 'for rewrite' && fail "the review was shown"
f3_expect_failure_end
pass
