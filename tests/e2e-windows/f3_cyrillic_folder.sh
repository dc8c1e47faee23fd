#!/usr/bin/env bash
# F3 on slot 3 under Wine, the working folder (-C) and the printer (--printer) both named in
# Cyrillic, outside the system's ANSI code page: a new description, a hard copy of the old
# device configuration to the printer file, the file rewritten, the rebuilt menu.
source "$(dirname "$0")/lib.sh"
source "$ROOT/tests/e2e/lib_f3.sh"
FOLDER="$WORK/рабочая папка"
PRINTER="$WORK/принтер.txt"
use_demo
mv "$RUN" "$FOLDER"
mkdir "$RUN"
ARGS="-C '$(winpath "$FOLDER")' --printer '$(winpath "$PRINTER")'"
start_program
wait_for_text 'm a k e' || fail "no main menu: the folder was not found"
f3_new_description "LAN cafe"
f3_to_hardcopy_question
text Y; keys Enter
wait_for_text 'Line  1 :' || fail "no first numbered line: $(screen | tail -3)"
text "FILES=40"; keys Enter
wait_for_text 'Line  2 :' || fail "no second numbered line"
text "BUFFERS=30, 0"; keys Enter
wait_for_text 'Line  3 :' || fail "no third numbered line"
keys Enter
wait_for_text 'This is your old Autoexec.bat file "sysexec.003"' || fail "no batch review"
text n; keys Enter
wait_for_text 'm a k e' || fail "no menu after the edit"
row 12 | grep -q '^      3)           LAN cafe  *13)' || fail "row 12: [$(row 12)]"
# The hard copy is the old file field by field, in the printer file of the Cyrillic name.
printf '%s\r\n' 'REM Games with expanded memory' 'DEVICE=C:\DOS\HIMEM.SYS' \
    'DEVICE=C:\DOS\EMM386.EXE RAM 4096 FRAME=E000' 'DOS=HIGH' 'UMB' 'FILES=30' 'BUFFERS=15' \
    'DEVICEHIGH=C:\SOUND\SNDDRV.SYS /P:220 /I:5 /D:1' 'SHELL=C:\DOS\COMMAND.COM C:\DOS\ /E:512 /P' \
    >"$WORK/printer.want"
cmp -s "$PRINTER" "$WORK/printer.want" || fail "printer output: $(od -c "$PRINTER" 2>&1 | head -5)"
tr -d '\r' <"$FOLDER/syscfg.003" | grep -qx 'FILES=40' || fail "syscfg.003 was not rewritten"
tr -d '\r' <"$FOLDER/syscfg.003" | grep -qx 'BUFFERS=30, 0' || fail "syscfg.003 lacks line 2"
grep -q 'LAN cafe' "$FOLDER/bootmenu.da\$" || fail "the description was not stored"
keys F1
expect_status 0
pass
