#!/usr/bin/env bash
# A FreeDOS drive C reads FDCONFIG.SYS, whose shell runs FDAUTO.BAT; a DR-DOS one reads
# DCONFIG.SYS first. Switches write those, leave CONFIG.SYS and AUTOEXEC.BAT alone, and every
# action compares with the files in force; on a folder and inside a disk image.
source "$(dirname "$0")/lib.sh"
source "$ROOT/tests/e2e/lib_image.sh"
use_demo
export MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null

crlf() { printf '%s\r\n' "$@"; }
crlf 'REM FreeDOS with EMS' 'SHELL=C:\COMMAND.COM C:\ /E:1024 /P=C:\FDAUTO.BAT' >"$RUN/syscfg.011"
crlf '@ECHO FreeDOS with EMS' >"$RUN/sysexec.011"
crlf 'REM FreeDOS without drivers' '12?SHELL=C:\COMMAND.COM /P=C:\FDAUTO.BAT' \
    'MENUDEFAULT=1' >"$RUN/syscfg.012"
crlf '@ECHO FreeDOS without drivers' >"$RUN/sysexec.012"
cp "$RUN/syscfg.011" "$DRIVE_C/FDCONFIG.SYS"
cp "$RUN/sysexec.011" "$DRIVE_C/FDAUTO.BAT"
cp "$DRIVE_C/config.sys" "$WORK/other-config" && cp "$DRIVE_C/autoexec.bat" "$WORK/other-batch"

check_freedos() {  # drive C, a command that prints a file of drive C: NAME
    local c=$1 show=$2
    run BOOTMENU_DRIVE_C="$c" -- --active
    expect_out 11
    run BOOTMENU_DRIVE_C="$c" -- --current
    expect_out "REM FreeDOS with EMS"
    run BOOTMENU_DRIVE_C="$c" -- --diff 12
    expect_status 1  # applying would change drive C
    grep -qx -- '--- c:\\fdconfig.sys' "$WORK/out" || fail "--diff does not compare FDCONFIG.SYS"
    grep -qx -- '--- c:\\fdauto.bat' "$WORK/out" || fail "--diff does not compare FDAUTO.BAT"
    run BOOTMENU_DRIVE_C="$c" -- --apply 12
    expect_status 0
    expect_no_err
    $show FDCONFIG.SYS | cmp -s - "$RUN/syscfg.012" || fail "$c: FDCONFIG.SYS is not slot 12's"
    $show FDAUTO.BAT | cmp -s - "$RUN/sysexec.012" || fail "$c: FDAUTO.BAT is not slot 12's"
    $show CONFIG.SYS | cmp -s - "$WORK/other-config" || fail "$c: CONFIG.SYS was changed"
    $show AUTOEXEC.BAT | cmp -s - "$WORK/other-batch" || fail "$c: AUTOEXEC.BAT was changed"
    run BOOTMENU_DRIVE_C="$c" -- --list
    [ "$(sed -n 12p "$WORK/out" | cut -c1-3)" = "12*" ] || fail "$c: --list does not mark slot 12"
}

in_folder() { cat "$(find "$DRIVE_C" -maxdepth 1 -iname "$1")"; }
check_freedos "$DRIVE_C" in_folder

make_image
mcopy -i "$IMAGE_AT" "$RUN/syscfg.011" ::/FDCONFIG.SYS || fail "mcopy"
mcopy -i "$IMAGE_AT" "$RUN/sysexec.011" ::/FDAUTO.BAT || fail "mcopy"
in_image() { mtype -i "$IMAGE_AT" "::/$1"; }
check_freedos "$IMAGE" in_image
dd status=none bs=512 if="$IMAGE" of="$WORK/part.img" skip="$PART_START" count="$PART_SECTORS"
fsck.fat -n "$WORK/part.img" >"$WORK/fsck.out" 2>&1 || fail "fsck.fat: $(cat "$WORK/fsck.out")"
[ "$(mdir -b -a -i "$IMAGE_AT" ::/ | sort | tr '\n' ' ')" = \
    "::/AUTOEXEC.BAT ::/CONFIG.SYS ::/FDAUTO.BAT ::/FDCONFIG.SYS ::/KEEP.TXT " ] ||
    fail "other names in the image: $(mdir -b -a -i "$IMAGE_AT" ::/ | tr '\n' ' ')"

# DR-DOS: DCONFIG.SYS, and the batch file the slot's configuration has its shell run (the
# DOS reads that configuration after the switch); a slot whose configuration names none gets
# AUTOEXEC.BAT.
rm "$DRIVE_C/FDCONFIG.SYS" "$DRIVE_C/FDAUTO.BAT"
crlf 'rem DR-DOS' 'shell=command.com /e:1024 /p:dautoemu.bat' >"$DRIVE_C/dconfig.sys"
crlf '@echo dr-dos' >"$DRIVE_C/dautoemu.bat"
crlf 'rem DR-DOS, another' 'shell=command.com /e:1024 /p:dautoemu.bat' >"$RUN/syscfg.014"
crlf '@echo dr-dos, another' >"$RUN/sysexec.014"
run -- --apply 14
expect_status 0
cmp -s "$DRIVE_C/dconfig.sys" "$RUN/syscfg.014" || fail "dconfig.sys is not slot 14's"
cmp -s "$DRIVE_C/dautoemu.bat" "$RUN/sysexec.014" || fail "dautoemu.bat is not slot 14's"
cmp -s "$DRIVE_C/autoexec.bat" "$WORK/other-batch" || fail "autoexec.bat was changed for DR-DOS"
run -- --active
expect_out 14
run -- --apply 13
expect_status 0
cmp -s "$DRIVE_C/dconfig.sys" "$RUN/syscfg.013" || fail "dconfig.sys is not slot 13's"
cmp -s "$DRIVE_C/autoexec.bat" "$RUN/sysexec.013" || fail "autoexec.bat is not slot 13's"
run -- --config-file CONFIG.SYS --batch-file AUTOEXEC.BAT --apply 4
expect_status 0
cmp -s "$DRIVE_C/config.sys" "$RUN/syscfg.004" || fail "--config-file was not followed"
cmp -s "$DRIVE_C/autoexec.bat" "$RUN/sysexec.004" || fail "--batch-file was not followed"
run BOOTMENU_CONFIG_FILE=CONFIG.SYS BOOTMENU_BATCH_FILE=AUTOEXEC.BAT -- --active
expect_out 4
pass
