#!/usr/bin/env bash
# The program under a file-size limit (ulimit -f), as a child process that has not ignored
# SIGXFSZ itself: a write past the limit is a full disk, reported as such, and not the end of
# the process with the terminal raw and temporary files left behind.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_runs.sh"
source "$(dirname "$0")/lib_f3.sh"

big=$(head -c 9000 /dev/zero | tr '\0' 'x')

# F2 with an environment larger than the limit: the listing cannot be written.
fresh_run
save_files
start_program_limited 4 "BIG=$big"
wait_for_text 'm a k e  y o u r' || fail "no menu"
keys F2
expect_report_end "F2"
screen | grep -q 'Disk full' || fail "F2: no disk-full message"
expect_files_unchanged "F2"
expect_no_leftovers "F2"

# F10 with a batch file larger than the limit: autoexec.bat stays, the status says it failed.
fresh_run
head -c 9000 /dev/zero | tr '\0' 'r' | sed 's/^/REM /' > "$RUN/sysexec.001"
save_files
start_program_limited 4
wait_for_text 'm a k e  y o u r' || fail "no menu"
keys F10
expect_status 1
cmp "$WORK/before/drive_c/autoexec.bat" "$DRIVE_C/autoexec.bat" || fail "F10: autoexec.bat changed"
expect_sane_terminal
expect_no_leftovers "F10"

# F3 with a menu file larger than the limit: the draft fails before the reviews.
fresh_run
awk -v pad="$(head -c 400 /dev/zero | tr '\0' 'd')" '{ sub(/\r$/, ""); printf "%s %s\r\n", $0, pad }' \
    "$RUN/bootmenu.da\$" > "$WORK/menu" && mv "$WORK/menu" "$RUN/bootmenu.da\$"
save_files
start_program_limited 4
wait_for_text 'm a k e  y o u r' || fail "no menu"
f3_new_description "Too big"
expect_report_end "F3"
screen | grep -q 'Disk full' || fail "F3: no disk-full message"
screen | grep -q 'This is your old' && fail "F3: the review came before the failure"
expect_files_unchanged "F3"
expect_no_leftovers "F3"
echo "runs: $RUNS"
pass
