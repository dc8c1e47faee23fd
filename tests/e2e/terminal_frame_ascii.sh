#!/usr/bin/env bash
# BOOTMENU_FRAME=ascii draws the frames' lines as + - | = in any locale, for terminals that
# draw neither the line-drawing set nor Unicode's lines; without it a C locale uses the set.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_terminal.sh"
use_demo
for words in "LANG=C BOOTMENU_FRAME=ascii" "LANG=C.UTF-8 BOOTMENU_FRAME=ascii" "LANG=C"; do
    start_recorded "$words"
    wait_for_text 'm a k e  y o u r' || fail "[$words] no menu"
    send_key_of xterm-256color kf1
    expect_status 0
    stop_recording
    if [ "$words" = LANG=C ]; then
        grep -aq $'\e(0' "$WORK/out" || fail "[$words] the line-drawing set was not used"
        continue
    fi
    grep -aq $'\e(0' "$WORK/out" && fail "[$words] the line-drawing set was used"
    grep -aq $'\xe2\x95' "$WORK/out" && fail "[$words] Unicode lines were drawn"
    grep -aqE '\+[=-]{10,}' "$WORK/out" || fail "[$words] no ASCII frame: $(head -c 300 "$WORK/out" | cat -v)"
done
pass
