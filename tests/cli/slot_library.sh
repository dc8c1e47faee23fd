#!/usr/bin/env bash
# The slot library from the command line: --save keeps drive C's pair as a slot (never over
# one without --force), --describe rewrites the menu file as F3 does and refuses what it
# cannot hold, --show and --diff print a slot's files and what applying it would change,
# --active and --list=tsv answer scripts; a switch keeps start-up files that no slot holds.
source "$(dirname "$0")/lib.sh"
use_demo
cp "$RUN/sysexec.004" "$DRIVE_C/autoexec.bat"
cp "$RUN/syscfg.004" "$DRIVE_C/config.sys"

run -- --active
expect_status 0
expect_out 4
run -- --list=tsv
expect_status 0
[ "$(sed -n 4p "$WORK/out")" = "$(printf '4\tactive\tNetwork client')" ] || fail "tsv: slot 4"
[ "$(sed -n 10p "$WORK/out")" = "$(printf '10\tempty\t')" ] || fail "tsv: an empty slot"
[ "$(wc -l <"$WORK/out")" = 20 ] || fail "tsv: not twenty lines"

# A hand-edited config.sys: no slot holds it, and --list and --diff say so.
printf 'DEVICE=C:\\CDROM\\CDROM.SYS\r\n' >>"$DRIVE_C/config.sys"
run -- --active
expect_status 1
expect_no_out
expect_err "bootmenu: drive C's start-up files are in no slot"
run -- --list
[ "$(sed -n 21p "$WORK/out")" = "Drive C's start-up files are in no slot (--save N keeps them as slot N)." ] \
    || fail "--list does not say that drive C's pair is in no slot"
run -- --diff 4
expect_status 1  # applying would change drive C, as diff(1) has it
expect_out "--- c:\\config.sys
+++ syscfg.004
@@ -9,4 +9,3 @@
 DEVICEHIGH=C:\\NET\\PROTMAN.SYS /I:C:\\NET
 DEVICEHIGH=C:\\NET\\NE2000.DOS
 SHELL=C:\\DOS\\COMMAND.COM C:\\DOS\\ /E:512 /P
-DEVICE=C:\\CDROM\\CDROM.SYS
c:\\autoexec.bat stays as it is (the same as sysexec.004)
c:\\config.sys is in no slot: applying keeps it as c:\\config.bak."
cp "$DRIVE_C/config.sys" "$WORK/edited.sys"
run -- -q --diff 4
expect_status 1
expect_no_out

# --save: not over a slot's files without --force; then both files, byte for byte.
run -- --save 4
expect_status 1
expect_err "bootmenu: slot 4 has its files already (syscfg.004, sysexec.004); --force replaces them"
cmp -s "$RUN/syscfg.004" "$ROOT/demo/syscfg.004" || fail "slot 4 changed without --force"
run -- --save 10
expect_status 0
expect_out "Saved drive C's start-up files as slot 10: syscfg.010, sysexec.010"
cmp -s "$RUN/syscfg.010" "$DRIVE_C/config.sys" || fail "syscfg.010"
cmp -s "$RUN/sysexec.010" "$DRIVE_C/autoexec.bat" || fail "sysexec.010"
run -- --active
expect_out 10
run -- --diff 10
expect_status 0
run -- --quiet --diff 10
expect_status 0
expect_no_out
run -- --save 12 --force
expect_status 0
run -- --save 4 --force
expect_status 0
cmp -s "$RUN/syscfg.004" "$DRIVE_C/config.sys" || fail "--force did not replace slot 4"

# --describe: in the locale's characters, stored in code page 437 through the menu draft.
run -- --describe 10 'CD-ROM, Gerät'
expect_status 0
expect_out "Slot 10 is now described as: CD-ROM, Gerät"
[ "$(sed -n 10p "$RUN/bootmenu.da\$")" = "$(printf '"CD-ROM, Ger\x84t"\r')" ] || fail "menu line 10"
[ ! -e "$RUN/bootmenu.tmp" ] || fail "the draft was left behind"
run -- --list
[ "$(sed -n 10p "$WORK/out")" = "10*  CD-ROM, Gerät" ] || fail "--list after --describe"
cp "$RUN/bootmenu.da\$" "$WORK/menu.before"
# What the menu file cannot hold as typed is refused, with its reason, before any file changes.
while IFS='|' read -r text reason; do
    run -- --describe 10 "$text"
    expect_status 2
    expect_err "bootmenu: --describe: $reason"
    cmp -s "$WORK/menu.before" "$RUN/bootmenu.da\$" || fail "the menu file changed for [$text]"
done <<'CASES'
Games, "fast"|a description with a comma, a blank at either end or a leading double quote is stored in double quotes, and cannot hold a double quote itself
"Quoted"|a description with a comma, a blank at either end or a leading double quote is stored in double quotes, and cannot hold a double quote itself
Dash – here|'–' (U+2013) has no code page 437 character
Arrow → here|code 26 (Ctrl-Z, shown as a right arrow) would end the menu file
CASES
run -- --describe 10 'Say "hi"'
expect_status 0
[ "$(sed -n 10p "$RUN/bootmenu.da\$")" = "$(printf 'Say "hi"\r')" ] || fail "a plain text keeps its quotes"
run LANG=C -- --describe 10 'Gerät'
expect_status 2
expect_err "bootmenu: --describe: not text in the locale's character set"

# --show: the slot's two files; a missing one is named.
run -- --show 10
expect_status 0
[ "$(sed -n 1p "$WORK/out")" = '==> syscfg.010 (for c:\config.sys) <==' ] || fail "--show heading"
grep -qx 'DEVICE=C:\\CDROM\\CDROM.SYS' "$WORK/out" || fail "--show lacks the file's line"
run -- --show 14
expect_status 1
expect_err 'bootmenu: slot 14 has no files'
rm "$RUN/sysexec.010"
run -- --show 10
expect_status 1
expect_err 'bootmenu: sysexec.010: File not found'
cp "$DRIVE_C/autoexec.bat" "$RUN/sysexec.010"

# Applying another slot over a file no slot holds keeps it first, and says so; config.sys,
# saved as a slot above, is not kept.
printf 'REM edited again\r\n' >>"$DRIVE_C/autoexec.bat"
cp "$DRIVE_C/autoexec.bat" "$WORK/edited.bat"
run -- --apply 1
expect_status 0
expect_out "Applied configuration 1: Standard DOS 6 set-up
Kept the start-up file no slot held as c:\\autoexec.bak."
cmp -s "$WORK/edited.bat" "$DRIVE_C/autoexec.bak" || fail "autoexec.bak"
[ ! -e "$DRIVE_C/config.bak" ] || fail "config.bak made for a config.sys a slot holds"
cmp -s "$RUN/syscfg.001" "$DRIVE_C/config.sys" || fail "slot 1 not applied"
# A pair that a slot holds is not copied again: the .bak files stay.
run -- --apply 2
expect_out "Applied configuration 2: Games: max free memory"
cmp -s "$WORK/edited.bat" "$DRIVE_C/autoexec.bak" || fail "autoexec.bak overwritten"
pass
