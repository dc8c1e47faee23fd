#!/usr/bin/env bash
# Files that are not what they should be: pipes and devices where text is read are refused
# with a failure report (no blank screen, no spinning, no hang); a read-only c:\config.sys is
# not replaced even by root; a c:\AUTOEXEC.BAT that is a directory is a failed F10.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_runs.sh"

# name | how the files are spoiled | the keys at the menu ("" when the menu cannot show)
cases=(
    "menu-fifo|rm \"\$RUN/bootmenu.da\\\$\"; mkfifo \"\$RUN/bootmenu.da\\\$\"|"
    "menu-zero|rm \"\$RUN/bootmenu.da\\\$\"; ln -s /dev/zero \"\$RUN/bootmenu.da\\\$\"|"
    "config-zero-F1|rm \"\$DRIVE_C/config.sys\"; ln -s /dev/zero \"\$DRIVE_C/config.sys\"|F1"
    "slot-fifo-F10|rm \"\$RUN/syscfg.001\"; mkfifo \"\$RUN/syscfg.001\"|F10"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name spoil menukey <<< "$entry"
    fresh_run
    eval "$spoil"
    save_files
    start_program
    if [ -n "$menukey" ]; then
        wait_for_text 'm a k e  y o u r' || fail "$name: no menu"
        keys "$menukey"
    fi
    wait_for_text 'Path/File access error' 5 || fail "$name: no failure report"
    expect_report_end "$name"
    expect_files_unchanged "$name"
    expect_no_leftovers "$name"
done

# F10 onto a read-only c:\config.sys (refused whoever runs the program) and onto a
# c:\AUTOEXEC.BAT that is a directory: status 1, the whole old pair, and once the terminal
# is restored a line that names the file, the reason and the outcome.
fresh_run
chmod 0444 "$DRIVE_C/config.sys"
save_files
start_program
wait_for_text 'm a k e  y o u r' || fail "read-only: no menu"
keys F10
expect_status 1
cmp "$WORK/before/drive_c/config.sys" "$DRIVE_C/config.sys" || fail "read-only: config.sys replaced"
cmp "$WORK/before/drive_c/autoexec.bat" "$DRIVE_C/autoexec.bat" || fail "read-only: autoexec.bat replaced"
wait_for_text '^bootmenu: c:.config.sys: Access denied; drive C was not changed' 5 ||
    fail "read-only: no line on standard error"
expect_no_leftovers "read-only"

fresh_run
rm "$DRIVE_C/autoexec.bat"
mkdir "$DRIVE_C/AUTOEXEC.BAT"
start_program
wait_for_text 'm a k e  y o u r' || fail "directory: no menu"
keys F10
expect_status 1
[ -z "$(ls -A "$DRIVE_C/AUTOEXEC.BAT")" ] || fail "directory: copied into AUTOEXEC.BAT"
cmp "$ROOT/demo/config.sys" "$DRIVE_C/config.sys" || fail "directory: config.sys replaced"
expect_no_leftovers "directory"
echo "runs: $RUNS"
pass
