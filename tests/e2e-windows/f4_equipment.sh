#!/usr/bin/env bash
# F4 under Wine: the equipment summary the system reports (640 KB, Wine's fixed drive C), its
# values yellow, a key pause, then the rebuilt menu. Neither the light-grey labels nor the blue
# background are checked: Wine sends light grey as the terminal's own colours, and no
# background again after the first light-grey cell.
source "$(dirname "$0")/lib.sh"
use_demo
start_program BOOTMENU_TEST_PAUSE_PERCENT=25
wait_for_text 'm a k e  y o u r' || fail "no menu"
keys F4
wait_for_text 'System memory' 10 || fail "no equipment summary"
wait_for_text 'Press a key to continue' 20 || fail "the summary does not end in a key pause"
row 4 | grep -Eq '^ {14}Sy {3}m {3}mory\.{10} {3}\.{9} {2}640 {3}am$' || fail "row 4: [$(row 4)]"
row 8 | grep -Eq '^ {14}Hard d.*\. [1-9]$' || fail "no hard disk: [$(row 8)]"
screen | grep -q bug && fail "the crawling word is still on the screen"
[ "$(fg_row 4 | cut -c50-54)" = eeeee ] || fail "row 4 colours: $(fg_row 4)"
keys Space
wait_for_text 'm a k e  y o u r' 10 || fail "no menu after the summary"
wait_for_highlight 1
keys F1
expect_status 0
pass
