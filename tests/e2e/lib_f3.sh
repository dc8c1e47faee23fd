# Steps shared by the F3 cases on slot 3 of the demo configuration. A case sources lib.sh,
# then this file.

# From the main menu: F3 on slot 3, "y" to the confirmation and to changing the description,
# then the new description typed and entered.
f3_new_description() {
    keys Down Down F3
    wait_for_text 'Are You sure' || fail "no confirmation"
    text y; keys Enter
    wait_for_text 'selection reads' || fail "no description screen"
    text y; keys Enter
    wait_for_text 'add reconfiguration' || fail "no replacement entry"
    text "$1"; keys Enter
}

# After the new description: "y" to rewriting the old Config.sys, then at the hard-copy question.
f3_to_hardcopy_question() {
    wait_for_text 'This is your old Config.sys file' || fail "no config review"
    text y; keys Enter
    wait_for_text 'hardcopy before rewriting' || fail "no hard-copy question"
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
