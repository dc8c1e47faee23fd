#!/usr/bin/env bash
# F2's scratch files (config.000, chartemp.000) are thrown away after the key pause: they are
# created owner-only, never through a link, and removed, but never flushed to disk, nor is
# their directory. The program runs under strace; the trace must show the scratch files being
# written and removed, and not one fsync, fdatasync, syncfs or sync.
source "$(dirname "$0")/lib.sh"
command -v strace >/dev/null || fail "strace is not installed (scripts/setup-packages)"
use_demo
ln -s "$WORK/victim" "$RUN/config.000"
echo precious > "$WORK/victim"
trace="$WORK/trace"
# The leak checker of a sanitizer build cannot run under a tracer.
start_program ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o "'$trace'" -e trace=openat,rename,renameat,renameat2,unlink,unlinkat,fsync,fdatasync,syncfs,sync
wait_for_text 'm a k e  y o u r' 10 || fail "no menu"
keys F2
wait_for_text 'Press a key to continue' 10 || fail "the environment is not shown"
[ "$(stat -c %a "$RUN/config.000")" = 600 ] || fail "config.000 is not the owner's alone"
[ -L "$RUN/config.000" ] && fail "config.000 is still the planted link"
keys Enter
wait_for_text 'm a k e  y o u r' 10 || fail "no menu after F2"
keys F1
press_until_exit
expect_status 0 20

grep -Eq 'openat\(.*\.bootmenu~config\.000\.[A-Za-z0-9]{6}".*O_EXCL' "$trace" || fail "the trace does not show the listing created"
grep -Eq 'rename.*"config\.000"' "$trace" || fail "the trace does not show the listing renamed into place"
grep -Eq 'unlink.*"chartemp\.000"' "$trace" || fail "the trace does not show the path list removed"
grep -Eq 'unlink.*"config\.000"' "$trace" || fail "the trace does not show the listing removed"
flushes=$(grep -E '(^|[^a-z])(fsync|fdatasync|syncfs|sync)\(' "$trace" || true)
[ -z "$flushes" ] || fail "scratch files were flushed: $flushes"
[ "$(cat "$WORK/victim")" = precious ] || fail "the planted link was written through"
[ -e "$RUN/config.000" ] || [ -L "$RUN/config.000" ] && fail "config.000 is left"
[ -e "$RUN/chartemp.000" ] && fail "chartemp.000 is left"
pass
