#!/usr/bin/env bash
# The Windows release a user downloads: builds the windows-release preset (optimised,
# stripped), packs the ZIP, unpacks it, checks that its README's links lead to files inside
# it, and runs the unpacked bootmenu.exe under Wine: --version, --list on the demo
# configuration inside it, and --apply with the demo's restart program, as the README says.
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
for file in bootmenu.exe README.md LICENSE docs/windows.md 'demo/bootmenu.da$' demo/syscfg.001 \
    demo/sysexec.001 demo/config.sys demo/autoexec.bat demo/restart-demo.cmd \
    examples/dosbox-restart.cmd; do
    [ -f "$top/$file" ] || fail "the package lacks $file"
done
[ ! -e "$top/demo/restart-demo" ] || fail "the package holds the POSIX demo restart script"
grep -q 'Windows' "$top/README.md" || fail "the README is not the Windows one"
# Every relative link of the package's pages leads to a file inside it.
for page in "$top"/README.md "$top"/docs/*.md; do
    for link in $(grep -o '](\([^)#]*\)[)#]' "$page" | sed 's/^](//; s/[)#]$//' | grep -v '^[a-z]*:'); do
        [ -f "$(dirname "$page")/$link" ] || fail "${page#"$WORK"/}: the link $link leads outside the package"
    done
done
# The program brings its resources and starts on system libraries alone: no multimedia
# library until F4 asks for the joysticks.
resources=$(x86_64-w64-mingw32-objdump -p "$top/bootmenu.exe" | sed -n '/The .rsrc Resource/,/^$/p')
for type in 0x000003 0x00000e 0x000010 0x000018; do  # icon, icon group, version, manifest
    grep -q "Entry: ID: $type," <<<"$resources" || fail "bootmenu.exe lacks the resource type $type"
done
dlls=$(x86_64-w64-mingw32-objdump -p "$top/bootmenu.exe" | sed -n 's/^\s*DLL Name: //p' | tr 'a-z' 'A-Z' | sort | tr '\n' ' ')
[ "$dlls" = "ADVAPI32.DLL KERNEL32.DLL MSVCRT.DLL " ] || fail "bootmenu.exe imports $dlls"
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
# The demo as the README runs it: F10's --apply form, with the demo's restart program.
wine bootmenu.exe -C demo --drive-c . --restart restart-demo.cmd --apply 2 </dev/null 2>&1 |
    tr -d '\r' >"$WORK/apply" || fail "--apply 2 on the demo: $(cat "$WORK/apply")"
grep -q '^restarting with configuration 2$' "$WORK/apply" || fail "restart-demo.cmd: $(cat "$WORK/apply")"
grep -q "^drive C's config.sys now begins: $(head -n 1 demo/syscfg.002 | tr -d '\r')\$" "$WORK/apply" ||
    fail "restart-demo.cmd: $(cat "$WORK/apply")"
echo "PASS [windows-zip]: $(basename "$zip"), bootmenu.exe $size bytes"
