#!/usr/bin/env bash
# What a terminal without bce, whose line drawing is switched with SO, shows (tmux and screen's
# entries, tmux's recommended TERM, in the C locale): the frame in the line-drawing set (tmux
# selects it only after enacs), the bottom-right cell in the screen's blue, and no blinking
# on a blank anywhere, the highlighted entry included.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_terminal.sh"
use_demo

for term in tmux-256color screen-256color; do
    start_recorded "TERM=$term LANG=C"
    wait_for_text 'Quellhaven' || fail "[$term] no menu"
    wait_for_highlight 1
    # tmux keeps the set of each cell: the corner and the line are drawn in it (after SO).
    tm capture-pane -p -e -t "$SESSION" | head -1 | grep -aq $'\x0elqq' ||
        fail "[$term] the frame is not in the line-drawing set: $(tm capture-pane -p -e -t "$SESSION" | head -1 | cat -v)"
    [ "$(bg_row 25 | cut -c80)" = 1 ] || fail "[$term] cell 25,80 is not blue: $(bg_row 25)"
    # No blinking (attribute 2) on a blank: the attribute digits where the row has blanks.
    for r in $(seq 1 25); do
        text=$(row "$r")
        attrs=$(tm capture-pane -p -e -N -t "$SESSION" | "$CELLS" attr | sed -n "${r}p")
        for ((i = 0; i < ${#attrs}; i++)); do
            c=${text:i:1}
            if [ -z "$c" ] || [ "$c" = " " ]; then
                case ${attrs:i:1} in [2367]) fail "[$term] a blinking blank at $r,$((i + 1))" ;; esac
            fi
        done
    done
    send_key_of "$term" kf1
    wait_for_text 'The current configuration level is for:' || fail "[$term] F1 did not quit"
    expect_status 0
    stop_recording
    grep -aq $'\e(B\e)0' "$WORK/out" || fail "[$term] enacs was not sent"
done
pass
