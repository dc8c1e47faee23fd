#!/usr/bin/env bash
# What the program loads and runs before main: no terminfo library (it reads the entries
# itself), and not libgcc's CPU-feature constructor (the C library's own answer is asked
# instead), which would ask the processor for every feature at each start.
# Called with: the program.
set -eu
program=$1
fail() { echo "FAIL [startup_links]: $*" >&2; exit 1; }
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || fail "readelf finds no needed library in $program"
if grep -E '^lib(tinfo|ncurses)' <<<"$needed"; then
    fail "the program links the terminfo library"
fi
symbols=$(nm "$program")
grep -qw main <<<"$symbols" || fail "no symbols in $program to check"
if grep -Ew '__cpu_(model|indicator_init)' <<<"$symbols"; then
    fail "the program runs libgcc's CPU-feature constructor"
fi
echo "PASS [startup_links]"
