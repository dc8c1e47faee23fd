#!/usr/bin/env bash
# The menu waiting for a key uses no processor time and is not woken: it blocks on the
# console's input handle (and the wake event of the control handler) instead of looking for
# keys every few milliseconds; a key still arrives at once.
source "$(dirname "$0")/lib.sh"
use_demo
start_program
wait_for_text 'm a k e  y o u r' || fail "no menu"
wait_for_highlight 1
pid=$(program_pid) || fail "cannot find the program's process"
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
# Voluntary context switches of all the process's threads: each is a wake-up from a wait.
wakeups() { cat /proc/"$pid"/task/*/status | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'; }
sleep 1  # the first frame's work is done
t0=$(ticks) w0=$(wakeups)
sleep 5
used_ms=$(( ($(ticks) - t0) * 1000 / $(getconf CLK_TCK) ))
woken=$(( $(wakeups) - w0 ))
# Looking every 20 ms was about 100 ms of processor time and 3,000 wake-ups in 5 seconds.
[ "$used_ms" -le 20 ] || fail "idle for 5 s, the menu used $used_ms ms of processor time"
[ "$woken" -le 10 ] || fail "idle for 5 s, the menu was woken $woken times"
keys Down
wait_for_highlight 2
keys F1
expect_status 0
pass
