#!/usr/bin/env bash
# SIGTERM, SIGHUP, SIGQUIT and a closed window at each screen that waits: the program ends
# (status 1 after a signal), the terminal works again, every file is as it was and no scratch
# or temporary file is left (F2's environment listing included).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_runs.sh"
source "$(dirname "$0")/lib_f3.sh"

to_menu() { :; }
to_f2_pause() { keys F2; wait_for_text 'Press a key to continue' || fail "no F2 pause"; }
to_f3_description() { f3_to_description_entry; text "Half typed"; }
to_f3_rewrite() { f3_rewrite_to_line_2 "Lost edit"; }
to_f4() { keys F4; wait_for_text 'System memory' 5 || fail "no F4"; }

for screen in to_menu to_f2_pause to_f3_description to_f3_rewrite to_f4; do
    for how in TERM HUP QUIT window; do
        fresh_run
        save_files
        start_program
        wait_for_text 'm a k e  y o u r' || fail "no menu"
        "$screen"
        sleep 0.1
        end_program_by "$how" "$screen/$how"
        expect_files_unchanged "$screen/$how"
        expect_no_leftovers "$screen/$how"
    done
done
echo "runs: $RUNS"
pass
