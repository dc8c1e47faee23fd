#!/usr/bin/env bash
# The Windows release a user downloads: builds the windows-release preset (optimised,
# stripped), packs the ZIP, unpacks it and runs the unpacked bootmenu.exe under Wine:
# --version, and --list on the demo configuration inside it.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
BUILD=$ROOT/build/windows-release
export WINEPREFIX=$BUILD/wine WINEDEBUG=-all
WORK=$(mktemp -d "${TMPDIR:-/tmp}/bootmenu-windows-zip.XXXXXX")
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WORK"' EXIT
fail() { echo "FAIL [windows-zip]: $*" >&2; exit 1; }

cmake --preset windows-release >/dev/null
cmake --build --preset windows-release
rm -f "$BUILD"/bootmenu-*-windows-x64.zip
cpack --preset windows-release >/dev/null
version=$(sed -n 's/^project(bootmenu VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip=$BUILD/bootmenu-$version-windows-x64.zip
[ -f "$zip" ] || fail "no package $zip"

cd "$WORK"
cmake -E tar xf "$zip"
top=bootmenu-$version-windows-x64
[ -d "$top" ] || fail "the package has no folder $top: $(ls)"
for file in bootmenu.exe README.md windows.md LICENSE 'demo/bootmenu.da$' demo/syscfg.001 \
    demo/sysexec.001 demo/config.sys demo/autoexec.bat examples/dosbox-restart.bat; do
    [ -f "$top/$file" ] || fail "the package lacks $file"
done
# Stripped: no symbol table, and far smaller than the 15 MB debug build.
x86_64-w64-mingw32-objdump -t "$top/bootmenu.exe" | grep -q 'no symbols' || fail "bootmenu.exe is not stripped"
size=$(stat -c %s "$top/bootmenu.exe")
[ "$size" -lt 4000000 ] || fail "bootmenu.exe is $size bytes"

"$ROOT/scripts/wine-prefix"
cd "$top"
[ "$(wine bootmenu.exe --version </dev/null | tr -d '\r')" = "bootmenu $version" ] ||
    fail "--version: $(wine bootmenu.exe --version </dev/null 2>&1)"
wine bootmenu.exe -C demo --drive-c . --list </dev/null | tr -d '\r' >"$WORK/list" ||
    fail "--list on the demo failed: $(cat "$WORK/list")"
[ "$(wc -l <"$WORK/list")" = 20 ] || fail "--list: $(cat "$WORK/list")"
grep -q "^1\*  Standard DOS 6 set-up$" "$WORK/list" || fail "--list: slot 1 is not the active one: $(cat "$WORK/list")"
echo "PASS [windows-zip]: $(basename "$zip"), bootmenu.exe $size bytes"
