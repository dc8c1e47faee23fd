#!/usr/bin/env bash
# A hard copy with no printer: "Device unavailable", and the slot file is still intact.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_f3.sh"

use_demo
f3_start "BOOTMENU_LPT1=$WORK/no-such-port/lpt1"

f3_new_description "Never stored"
f3_to_hardcopy_question
text y; keys Enter
wait_for_text 'Device unavailable in module BOOTMENU' || fail "no failure report"
screen | grep -q 'Start writing' && fail "the rewrite started without the hard copy"
f3_expect_failure_end
pass
