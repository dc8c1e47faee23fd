#!/usr/bin/env bash
# F2 with a controlled environment: the labelled rows, the path grid and the other entries in
# their colours; the scratch files are the owner's alone while shown and gone afterwards; a key
# brings back the rebuilt menu with slot 1 highlighted.
source "$(dirname "$0")/lib.sh"
use_demo
# The program's whole environment, in this order (env -i leaves nothing else).
start_program env -i "COMSPEC='C:\COMMAND.COM'" "LIB='C:\LIB;D:\LIB'" "PROMPT='\$p\$g'" \
    "PATH='C:\DOS;;C:\BIN;D:\UTIL;E:\X;F:\Y'" "TEMP='C:\TEMP'" "windir='C:\WINDOWS'" \
    TERM=xterm-256color LANG=C.UTF-8 "BOOTMENU_DRIVE_C='$DRIVE_C'"
wait_for_text 'm a k e  y o u r' || fail "no menu"
keys Down Down
wait_for_highlight 3
keys F2
wait_for_text 'Press a key to continue' || fail "the environment is not shown"

blank() { printf '%*s' "$1" ''; }
line() { printf '%*s' "$1" '' | sed "s/ /$2/g"; }
# Texts placed on an 80-column row at the columns given, later ones over earlier ones:
# place COL TEXT [COL TEXT ...]
place() {
    local row col text
    row=$(blank 80)
    while [ $# -gt 0 ]; do
        col=$1 text=$2
        shift 2
        row="${row:0:col-1}${text}${row:col-1+${#text}}"
    done
    printf '%s' "${row:0:80}"
}

expect_row 2 "$(place 25 'Current Environment Variables')"
expect_row 4 "$(place 10 'Command.com Specification is......' 44 'C:\COMMAND.COM')"
expect_row 6 "$(place 10 'Library Specification is..........' 44 'C:\LIB, D:\LIB')"
expect_row 8 ""
expect_row 12 "$(place 10 'Prompt is set to..................' 44 '$p$g')"
expect_row 14 "$(place 10 'Path Specifications are...........')"
expect_row 15 "$(place 5 'C:\DOS' 41 'C:\BIN' 59 'D:\UTIL')"
expect_row 16 "$(place 5 'E:\X' 23 'F:\Y')"
expect_row 20 "$(place 10 'Special environment specs are.....')"
# Each entry in its slot of 15 columns, overwritten by the next; the last runs on to row 23.
drive="BOOTMENU_DRIVE_C=$DRIVE_C"
expect_row 22 "$(place 10 'TEMP=C:\TEMP' 25 'windir=C:\WINDOWS' 40 'TERM=xterm-256color' \
    55 'LANG=C.UTF-8' 70 "$drive")"
expect_row 23 "${drive:11}"
expect_row 25 "$(place 28 ' Press a key to continue ')"

# Heading, values and cells yellow; labels and the ", " between list items bright white.
[ "$(fg_row 2 | cut -c25-53)" = "$(line 29 e)" ] || fail "row 2 colours: $(fg_row 2)"
[ "$(fg_row 6 | cut -c10-57)" = "$(line 34 f)eeeeeeffeeeeee" ] || fail "row 6 colours: $(fg_row 6)"
[ "$(fg_row 15 | cut -c5-10)" = "eeeeee" ] || fail "row 15 colours: $(fg_row 15)"
[ "$(fg_row 22 | cut -c10-21)" = "$(line 12 e)" ] || fail "row 22 colours: $(fg_row 22)"
for r in 1 6 15 22 24; do
    [ "$(bg_row "$r")" = "$(line 80 1)" ] || fail "row $r background: $(bg_row "$r")"
done

for f in config.000 chartemp.000; do
    [ "$(stat -c %a "$RUN/$f" 2>/dev/null)" = 600 ] || fail "$f is not the owner's alone while shown"
done

keys Space
wait_for_text 'm a k e  y o u r' || fail "no menu after the key"
wait_for_highlight 1
[ "$(text_fg 10 | cut -c5-29)" = "$(text_fg 10 F | cut -c5-29)" ] && [ "$(text_fg 10 | cut -c7)" = F ] || fail "slot 1 is not highlighted: $(fg_row 10)"
[ "$(fg_row 12 | cut -c5-8)" = "bbbb" ] || fail "slot 3 is still highlighted: $(fg_row 12)"
for f in config.000 chartemp.000; do
    [ ! -e "$RUN/$f" ] || fail "$f is left behind"
done

keys F1
expect_status 0
pass
