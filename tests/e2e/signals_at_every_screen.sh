#!/usr/bin/env bash
# SIGTERM, SIGHUP, SIGQUIT and a closed window at each screen that waits: the program ends
# (status 1 after a signal), the terminal works again, every file is as it was and no scratch
# or temporary file is left (F2's environment listing included).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_runs.sh"
source "$(dirname "$0")/lib_f3.sh"

to_menu() { :; }
to_f2_pause() { keys F2; wait_for_text 'Press a key to continue' || fail "no F2 pause"; }
to_f3_description() {
    keys Down Down F3
    wait_for_text 'Are You sure' || fail "no confirmation"
    text y; keys Enter
    wait_for_text 'selection reads' || fail "no description screen"
    text y; keys Enter
    wait_for_text 'add reconfiguration' || fail "no replacement entry"
    text "Half typed"
}
to_f3_rewrite() {
    f3_new_description "Lost edit"
    f3_to_hardcopy_question
    keys Enter
    wait_for_text 'Line  1 :' || fail "no first numbered line"
    text "FILES=40"; keys Enter
    wait_for_text 'Line  2 :' || fail "no second numbered line"
}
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
