#!/usr/bin/env bash
# F3 on slot 3: a new description, a hard copy and a rewrite of the device configuration copy,
# the batch copy left alone; then the rebuilt menu.
source "$(dirname "$0")/lib.sh"

use_demo
cp "$RUN/sysexec.003" "$WORK/sysexec.before"
cp "$RUN/bootmenu.da\$" "$WORK/menu.before"
start_program "BOOTMENU_LPT1=$WORK/printer.out"
wait_for_text 'm a k e' || fail "no main menu"

keys Down Down F3
wait_for_text 'Are You sure' || fail "no confirmation"
expect_row 12 "                Are You sure you want to reconfigure the Menu?"
text y; keys Enter
wait_for_text 'selection reads' || fail "no description screen"
expect_row 10 '         Your third selection reads . . . "Games with EMS"'
expect_row 14 '                       Do you want to change it?  y/[n]'
text y; keys Enter
wait_for_text 'add reconfiguration' || fail "no replacement entry"
expect_row 15 '                       add reconfiguration between the arrows'
expect_row 17 "                       →                           ←"
# A typed non-ASCII character is stored as its code page 437 code.
text "LAN café"; keys Enter

wait_for_text 'This is your old Config.sys file' || fail "no config review"
expect_row 1 'This is your old Config.sys file "syscfg.003" for rewrite'
expect_row 2 'do you want to change it?'
expect_row 4 'REM Games with expanded memory'
expect_row 7 'DOS=HIGH'
expect_row 8 'UMB'
text y; keys Enter
wait_for_text 'hardcopy before rewriting' || fail "no hard-copy question"
text Y; keys Enter
wait_for_text 'Line  1 :' || fail "no first numbered line"
text "FILES=40"; keys Enter
wait_for_text 'Line  2 :' || fail "no second numbered line"
text "BUFFERS=30, 0"; keys Enter
wait_for_text 'Line  3 :' || fail "no third numbered line"
text "  DEVICE=C:\\DOS\\HIMEM.SYS"; keys Enter
wait_for_text 'Line  4 :' || fail "no fourth numbered line"
keys Enter

wait_for_text 'This is your old Autoexec.bat file "sysexec.003"' || fail "no batch review"
text n; keys Enter
wait_for_text 'm a k e' || fail "no menu after the edit"
row 12 | grep -q '^      3)           LAN café  *13)' || fail "row 12: [$(row 12)]"

# Slot 1 is highlighted again (blinking), slot 3 is not.
tm capture-pane -p -e -t "$SESSION" | sed -n 10p | grep -q $'\x1b\\[[0-9;]*5[;m]' ||
    fail "slot 1 is not highlighted"
tm capture-pane -p -e -t "$SESSION" | sed -n 12p | grep -q $'\x1b\\[[0-9;]*5[;m]' &&
    fail "slot 3 is still highlighted"

# The hard copy is the old file field by field.
printf '%s\r\n' 'REM Games with expanded memory' 'DEVICE=C:\DOS\HIMEM.SYS' \
    'DEVICE=C:\DOS\EMM386.EXE RAM 4096 FRAME=E000' 'DOS=HIGH' 'UMB' 'FILES=30' 'BUFFERS=15' \
    'DEVICEHIGH=C:\SOUND\SNDDRV.SYS /P:220 /I:5 /D:1' 'SHELL=C:\DOS\COMMAND.COM C:\DOS\ /E:512 /P' \
    > "$WORK/printer.want"
cmp -s "$WORK/printer.out" "$WORK/printer.want" || fail "printer output: $(od -c "$WORK/printer.out" | head -20)"
printf 'FILES=40\r\nBUFFERS=30, 0\r\n  DEVICE=C:\\DOS\\HIMEM.SYS\r\n\r\n' > "$WORK/syscfg.want"
cmp -s "$RUN/syscfg.003" "$WORK/syscfg.want" || fail "syscfg.003: $(od -c "$RUN/syscfg.003")"
cmp -s "$RUN/sysexec.003" "$WORK/sysexec.before" || fail "sysexec.003 changed"
{ sed -n 1,2p "$WORK/menu.before"; printf 'LAN caf\x82\r\n'; sed -n '4,$p' "$WORK/menu.before"; } \
    > "$WORK/menu.want"
cmp -s "$RUN/bootmenu.da\$" "$WORK/menu.want" || fail "bootmenu.da\$: $(od -c "$RUN/bootmenu.da\$" | head)"
[ ! -e "$RUN/bootmenu.tmp" ] || fail "bootmenu.tmp left behind"

keys F1
wait_for_text 'The current configuration level is for:' || fail "no quit report"
expect_status 0
expect_sane_terminal
pass
