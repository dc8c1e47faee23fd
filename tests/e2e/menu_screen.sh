#!/usr/bin/env bash
# The main menu as a person sees it: characters and colours row by row.
source "$(dirname "$0")/lib.sh"
use_demo
start_program
wait_for_text 'm a k e  y o u r' || fail "no menu"

line() { printf '%*s' "$1" '' | sed "s/ /$2/g"; }
blank() { printf '%*s' "$1" ''; }

expect_row 1 "╔$(line 78 ═)╗"
expect_row 2 "║$(blank 33)Quellhaven$(blank 35)║"
expect_row 3 "║$(blank 34)Orlindar$(blank 36)║"
expect_row 4 "║$(blank 29)TAVRIN Version 3.1$(blank 31)║"
row 5 | grep -Eq '^║ +[^ ].* +║$' || fail "row 5: the fourth header line"
expect_row 6 "╚$(line 78 ═)╝"
expect_row 7 ""
expect_row 8 "$(blank 19) m a k e  y o u r  s e l e c t i o n :"
expect_row 9 ""
# Slot 1 "Standard DOS 6 set-up" (21 characters: 3 centring blanks), slot 11 "Backup and
# disk repair" (22: 2 blanks).
expect_row 10 "      1)    Standard DOS 6 set-up$(blank 12)11)   Backup and disk repair"
expect_row 19 "     10)$(blank 36) 20)      Emergency minimal"
expect_row 25 "↑→↓← to select, [F1] to quit, [F2] √ environment, [F3] to edit, [F10] reconfig"

# Colours: frame light cyan, header yellow, title light green, entries light cyan, slot 1
# blinking bright white, legend light green; every cell on blue.
[ "$(fg_row 1)" = "$(line 80 b)" ] || fail "row 1 colours: $(fg_row 1)"
[ "$(fg_row 2 | cut -c35-44)" = "eeeeeeeeee" ] || fail "row 2 colours: $(fg_row 2)"
[ "$(fg_row 8 | cut -c20-58)" = "$(line 39 a)" ] || fail "row 8 colours: $(fg_row 8)"
[ "$(text_fg 10 | cut -c5-29)" = "$(text_fg 10 F | cut -c5-29)" ] && [ "$(text_fg 10 | cut -c7)" = F ] || fail "row 10 highlight: $(fg_row 10)"
[ "$(fg_row 10 | cut -c45-73)" = "$(line 29 b)" ] || fail "row 10 right entry: $(fg_row 10)"
[ "$(fg_row 11 | cut -c5-8)" = "bbbb" ] || fail "row 11 colours: $(fg_row 11)"
[ "$(fg_row 25 | cut -c1-78)" = "$(line 78 a)" ] || fail "row 25 colours: $(fg_row 25)"
for r in 1 5 10 18 25; do
    [ "$(bg_row "$r")" = "$(line 80 1)" ] || fail "row $r background: $(bg_row "$r")"
done

keys F1
expect_status 0
pass
