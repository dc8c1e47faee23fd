#!/usr/bin/env bash
# The manual page renders without a single warning, has its sections, and names the
# project's version.
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
page="$ROOT/bootmenu.1"
warnings=$(groff -ww -man -Tutf8 "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "FAIL [manpage]: groff warns:"; echo "$warnings"; exit 1; }
for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES '"EXIT STATUS"' EXAMPLES \
    '"KEEPING FILES SAFE"'; do
    grep -q "^\.SH $section\$" "$page" || { echo "FAIL [manpage]: no section $section"; exit 1; }
done
version=$(sed -n 's/^project(bootmenu VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
grep -q "^\.TH BOOTMENU 1 [0-9-]* \"bootmenu $version\"" "$page" \
    || { echo "FAIL [manpage]: .TH does not name version $version"; exit 1; }
for option in --list --current --apply -C --drive-c --printer --restart --help --version; do
    groff -man -Tutf8 "$page" 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g; s/.\x08//g' | grep -q -- "$option" \
        || { echo "FAIL [manpage]: $option is not described"; exit 1; }
done
echo "PASS [manpage]"
