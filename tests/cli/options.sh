#!/usr/bin/env bash
# --help and --version answer without a terminal; usage errors say why, point to --help and
# end with status 2; the menu itself needs a terminal.
source "$(dirname "$0")/lib.sh"

for form in -h --help; do
    run -- "$form"
    expect_status 0
    expect_no_err
    grep -q '^Usage: bootmenu' "$WORK/out" || fail "$form: no synopsis"
    for word in --list --current --apply -C --drive-c --printer --restart \
        BOOTMENU_DRIVE_C BOOTMENU_LPT1 BOOTMENU_RESTART 'Exit status'; do
        grep -q -- "$word" "$WORK/out" || fail "$form: the usage does not mention $word"
    done
done

# --help fits an 80-column terminal, and is answered whatever else the line holds.
awk 'length > 79 { exit 1 }' "$WORK/out" || fail "--help has lines wider than 79 columns"
cp "$WORK/out" "$WORK/help"
for form in "--help --list" "--list --help" "-hV" "--he --bogus" "--apply 3 --help extra"; do
    read -ra words <<<"$form"
    run -- "${words[@]}"
    expect_status 0
    cmp -s "$WORK/out" "$WORK/help" || fail "$form: not the help"
done

version=$(sed -n 's/^project(bootmenu VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
for form in -V --version; do
    run -- "$form"
    expect_status 0
    expect_out "bootmenu $version"
    expect_no_err
done

# Each bad command line: the reason on standard error, nothing on standard output.
while IFS='|' read -r args reason; do
    read -ra words <<<"$args"
    run -- "${words[@]}"
    expect_status 2
    expect_no_out
    expect_err "bootmenu: $reason
Try 'bootmenu --help'."
done <<'CASES'
--frobnicate|unknown option '--frobnicate'
--apply 21|invalid slot '21' for --apply (1 to 20)
--apply x|invalid slot 'x' for --apply (1 to 20)
--apply|option '--apply' needs a value
--list --current|options '--list' and '--current' cannot be used together
menu|unexpected argument 'menu'
-- --list|unexpected argument '--list'
--d 3|option '--d' is ambiguous; possibilities: --describe --diff --drive-c
--list=json|invalid form 'json' for --list (text or tsv)
CASES

# Output that cannot be written is a failure.
(setsid -w "$BIN" --help >/dev/full 2>"$WORK/err" </dev/null) && fail "--help to a full disk succeeded"
expect_err "bootmenu: standard output: No space left on device"

# A usage error is found before -C is acted on.
run -- -C "$WORK/none" --bogus
expect_status 2

# -C to a directory that is not there; the name as the system gives it, not as code page 437.
run -- -C "$WORK/none" --list
expect_status 1
expect_err "bootmenu: $WORK/none: Path not found"
run -- -C "$WORK/Ärger" --list
expect_err "bootmenu: $WORK/Ärger: Path not found"

# Prefixes of long options and "--" at the end; each -C relative to the one before.
use_demo
mkdir -p "$RUN/a/b"
cp -r "$RUN"/. "$WORK/copy"
mv "$WORK/copy"/* "$RUN/a/b/"
run -- --cur --
expect_status 0
expect_out "REM Standard DOS 6 set-up"
(cd "$WORK" && setsid -w env -i PATH=/usr/bin:/bin BOOTMENU_DRIVE_C="$DRIVE_C" "$BIN" \
    -C run -C a -Cb --li </dev/null >"$WORK/out" 2>"$WORK/err") || fail "-C run -C a -Cb"
[ "$(wc -l <"$WORK/out")" -ge 20 ] || fail "-C run -C a -Cb: no list"
rm -rf "$RUN/a" "$WORK/copy"

# The menu needs a terminal; without one it says so.
run --
expect_status 2
grep -q '^bootmenu: no controlling terminal' "$WORK/err" || fail "no word about the terminal"
pass
