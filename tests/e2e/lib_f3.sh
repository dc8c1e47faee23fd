# Steps shared by the F3 cases on slot 3 of the demo configuration. A case sources lib.sh,
# then this file.

# Keeps the working directory as it is in $WORK/before, then starts the program (with the
# given extra environment) and waits for its main menu.
f3_start() {
    cp -r "$RUN" "$WORK/before"
    start_program "$@"
    wait_for_text 'm a k e' || fail "no main menu"
}

# From the main menu: F3 on slot 3, "y" to the confirmation and to changing the description:
# at the entry of the new description.
f3_to_description_entry() {
    keys Down Down F3
    wait_for_text 'Are You sure' || fail "no confirmation"
    text y; keys Enter
    wait_for_text 'selection reads' || fail "no description screen"
    text y; keys Enter
    wait_for_text 'add reconfiguration' || fail "no replacement entry"
}

# From the main menu: as f3_to_description_entry, then the new description typed and entered.
f3_new_description() {
    f3_to_description_entry
    text "$1"; keys Enter
}

# After the new description: "y" to rewriting the old Config.sys, then at the hard-copy question.
f3_to_hardcopy_question() {
    wait_for_text 'This is your old Config.sys file' || fail "no config review"
    text y; keys Enter
    wait_for_text 'hardcopy before rewriting' || fail "no hard-copy question"
}

# From the main menu: the new description, the answer given to the hard-copy question (none:
# its default), and the rewrite's first line FILES=40: at the prompt for line 2.
f3_rewrite_to_line_2() {  # description[, answer]
    f3_new_description "$1"
    f3_to_hardcopy_question
    [ -z "${2:-}" ] || text "$2"
    keys Enter
    wait_for_text 'Line  1 :' || fail "no first numbered line"
    text "FILES=40"; keys Enter
    wait_for_text 'Line  2 :' || fail "no second numbered line"
}

# The working directory is as the case copied it to $WORK/before, byte for byte.
f3_expect_files_unchanged() {
    diff -r "$WORK/before" "$RUN" >/dev/null || fail "files changed: $(diff -r "$WORK/before" "$RUN")"
}

# After a failure report: a key at the closing prompt ends the program with exit status 1,
# the files unchanged and the terminal usable.
f3_expect_failure_end() {
    wait_for_text 'Hit any key to return to system' || fail "no closing prompt"
    press_until_exit
    expect_status 1
    f3_expect_files_unchanged
    expect_sane_terminal
}
