# Steps shared by the cases that run the program on other kinds of terminal. A case sources
# lib.sh, then this file. The program's output is recorded from the pane, so that a case can
# check it holds only what the terminal has.

# Starts the program with the given environment words (TERM=... and the like) in a new pane,
# recording everything written to the pane from the moment the command is entered.
start_recorded() {
    stop_server
    rm -f "$WORK/status" "$WORK/out"
    printf 'set enable-bracketed-paste off\n' >"$WORK/inputrc"
    start_shell "INPUTRC=$WORK/inputrc"
    text "env BOOTMENU_DRIVE_C='$DRIVE_C' $* '$BIN' 2>'$WORK/stderr'; echo \$? > '$WORK/status'"
    wait_for_text 'status' 5 || fail "the command was not typed"
    tm pipe-pane -t "$SESSION" -o "cat > '$WORK/out'"
    keys Enter
}

# Ends the recording once the program has ended.
stop_recording() {
    wait_exit >/dev/null
    tm pipe-pane -t "$SESSION"
}

# The terminal's own sequence for a key, from its terminfo entry.
key_of() { tput -T "$1" "$2"; }
send_key_of() { tm send-keys -t "$SESSION" -l "$(key_of "$1" "$2")"; }

# The parameters of every SGR sequence recorded, one per line.
recorded_sgr_params() { grep -aoP '\x1b\[[0-9;]*m' "$WORK/out" | sed 's/^\x1b\[//; s/m$//' | tr ';' '\n'; }

# Fails when the recording holds a sequence matching the Perl regular expression.
expect_not_recorded() {
    local pattern=$1 what=$2
    if grep -aqP -- "$pattern" "$WORK/out"; then
        fail "$what: $(grep -aoP -- "$pattern" "$WORK/out" | head -3 | cat -v)"
    fi
}

# Attribute digits (bold 1, blink 2, reverse 4) of the "N)" of a slot (slots 1 to 9).
slot_attributes() {
    local r=$(($1 + 9))
    tm capture-pane -p -e -N -t "$SESSION" | "$CELLS" attr | sed -n "${r}p" | cut -c7-8
}

# Slot N is highlighted and slot M is not, by attributes that differ from a normal entry's.
expect_highlight_visible() {
    local term=$1 on=$2 off=$3 want=$4 got
    for _ in $(seq 1 40); do
        got=$(slot_attributes "$on")
        [ "$got" = "$want$want" ] && break
        sleep 0.05
    done
    [ "$got" = "$want$want" ] || fail "[$term] slot $on: attributes $got, expected $want"
    [ "$(slot_attributes "$off")" != "$got" ] || fail "[$term] slot $off looks like the highlight"
}

# Down to slot 2, F4's summary and its video line, back, and F1: with the terminal's keys.
walk_menu() {
    local term=$1 video=$2 highlight=$3
    wait_for_text 'm a k e  y o u r' || fail "[$term] no menu"
    expect_highlight_visible "$term" 1 2 "$highlight"
    send_key_of "$term" kcud1
    expect_highlight_visible "$term" 2 1 "$highlight"
    send_key_of "$term" kf4
    wait_for_text 'Press a key to continue' 10 || fail "[$term] F4 did not show the summary"
    # The crawling word has eaten the start of the line and of its value.
    row 16 | grep -Eq "$video *\$" || fail "[$term] the video line: $(row 16)"
    keys Space
    wait_for_text 'm a k e  y o u r' || fail "[$term] no menu after the summary"
    send_key_of "$term" kf1
    wait_for_text 'The current configuration level is for:' || fail "[$term] F1 did not quit"
    expect_status 0
    stop_recording
}
