#!/usr/bin/env bash
# The manual page renders without a single warning from groff or from mandoc's lint, has its
# sections, names the project's version and describes every option and variable the program
# reads.
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
page="$ROOT/bootmenu.1"
fail() { echo "FAIL [manpage]: $*"; exit 1; }
warnings=$(groff -ww -man -Tutf8 "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "groff warns:
$warnings"
if command -v mandoc >/dev/null; then
    lint=$(mandoc -Tlint -W warning "$page" 2>&1) || fail "mandoc -Tlint:
$lint"
fi
for section in NAME SYNOPSIS DESCRIPTION OPTIONS '"NOTHING UNSAVED IS LOST"' ENVIRONMENT FILES \
    '"KEEPING FILES SAFE"' '"EXIT STATUS"' EXAMPLES BUGS AUTHORS '"SEE ALSO"'; do
    grep -q "^\.SH $section\$" "$page" || fail "no section $section"
done
version=$(sed -n 's/^project(bootmenu VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
grep -q "^\.TH BOOTMENU 1 [0-9-]* \"bootmenu $version\"" "$page" || fail ".TH does not name version $version"
text=$(groff -man -Tutf8 "$page" 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g; s/.\x08//g')
for word in --list --active --current --apply --save --force --quiet --describe --show --diff -C --drive-c \
    --printer --restart --help --version BOOTMENU_DRIVE_C BOOTMENU_LPT1 BOOTMENU_RESTART TERM \
    COLORTERM NO_COLOR LANG LC_ALL PATH 'autoexec.bak'; do
    grep -q -- "$word" <<<"$text" || fail "$word is not described"
done
echo "PASS [manpage]"
