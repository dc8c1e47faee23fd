#!/usr/bin/env bash
# A library begun from nothing: --save in an empty folder, --describe making a missing or empty
# menu file as twenty CR LF lines, a menu file with line feeds alone read line by line and
# written back with CR LF, a description wider than the menu shows refused (unless --force),
# and control characters never reaching the terminal raw.
source "$(dirname "$0")/lib.sh"
cp "$ROOT/demo/config.sys" "$ROOT/demo/autoexec.bat" "$DRIVE_C"/
menu="$RUN/bootmenu.da\$"
crlf_lines() {  # the menu file a library begun with these lines holds: twenty of them
    local n
    for ((n = 1; n <= 20; n++)); do
        printf '%s\r\n' "${!n:-}"
    done
}

run -- --save 1
expect_status 0
run -- --describe 1 'My first'
expect_status 0
expect_out "Slot 1 is now described as: My first"
crlf_lines 'My first' | cmp -s - "$menu" || fail "the new menu file: $(od -c "$menu" | head)"
run -- --list
expect_status 0
[ "$(sed -n 1p "$WORK/out")" = "1*  My first" ] || fail "--list of the new library"
[ "$(wc -l <"$WORK/out")" = 20 ] || fail "--list: not twenty lines"

: >"$menu"
run -- --describe 3 'Third'
expect_status 0
crlf_lines '' '' 'Third' | cmp -s - "$menu" || fail "the empty menu file made whole"

# Line feeds alone, as an editor writes them: each line is a slot's, and a rewrite ends them
# with CR LF.
printf 'One\nTwo\nThree\n' >"$menu"
run -- --list
[ "$(head -n 3 "$WORK/out")" = "1*  One
2  Two
3  Three" ] || fail "--list of a menu file with line feeds alone"
run -- --describe 2 'Zwei'
expect_status 0
[ "$(cat -v "$menu")" = "One^M
Zwei^M
Three^M" ] || fail "the rewritten menu file: $(cat -v "$menu")"

# The width the menu shows: 35 characters in the left half, 31 in the right.
cp "$menu" "$WORK/menu.before"
left=$(printf 'L%.0s' {1..35})
right=$(printf 'R%.0s' {1..31})
while IFS='|' read -r slot text reason; do
    run -- --describe "$slot" "$text"
    expect_status 2
    expect_no_out
    expect_err "bootmenu: --describe: $reason"
    cmp -s "$menu" "$WORK/menu.before" || fail "the menu file changed for slot $slot"
done <<CASES
2|${left}x|slot 2's place in the menu shows 35 characters, and this text has 36 (--force stores it all the same)
12|${right}x|slot 12's place in the menu shows 31 characters, and this text has 32 (--force stores it all the same)
12|A description of forty characters in all|slot 12's place in the menu shows 31 characters, and this text has 40 (--force stores it all the same)
CASES
for case in "2|$left" "12|$right" "12|A description of forty characters in all|--force"; do
    IFS='|' read -r slot text force <<<"$case"
    run -- --describe "$slot" "$text" $force
    expect_status 0
    [ "$(sed -n "${slot}p" "$menu" | tr -d '\r')" = "$text" ] || fail "slot $slot's line"
done

# Control characters in what is refused are shown as cat -v shows them, never raw.
run -- --describe 4 $'Esc\e[31m here'
expect_status 2
expect_err "bootmenu: --describe: '^[' (U+001B) has no code page 437 character"
run -- --apply 1 $'extra\a'
expect_status 2
grep -q "unexpected argument 'extra^G'" "$WORK/err" || fail "the argument's control character"
LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]' "$WORK/err" && fail "a raw control character"

# A menu file that is a directory, or that cannot be read, in the system's words.
rm "$menu" && mkdir "$menu"
run -- --list
expect_status 1
expect_err "bootmenu: bootmenu.da\$: Is a directory in $RUN"
rmdir "$menu"
crlf_lines >"$menu"
if [ "$(id -u)" != 0 ]; then
    chmod 000 "$menu"
    run -- --list
    expect_status 1
    expect_err "bootmenu: bootmenu.da\$: Permission denied in $RUN"
fi
pass
