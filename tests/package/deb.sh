#!/usr/bin/env bash
# cpack builds the Debian package from this build tree; it has its dependencies, section,
# maintainer and description, lintian -I -E --pedantic finds no error or warning in it (and,
# built as the release, no hardening or section note either), and the program it installs
# (extracted into a scratch root) answers --version. cmake --install puts the same files
# under a prefix: the documentation compressed, the demo among the examples with its restart
# script executable, the restart programs for emulators under libexec, the shell completions
# where bash and zsh look.
# Called with: the cpack and cmake programs and the build directory.
set -eu
CPACK=$1
CMAKE=$2
BUILD=$(realpath "$3")
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/bootmenu-deb.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL [deb]: $*" >&2; exit 1; }
version=$(sed -n 's/^project(bootmenu VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")

# cmake --install: the program, the manual page and the documentation under the prefix.
"$CMAKE" --install "$BUILD" --prefix "$WORK/prefix" >/dev/null || fail "cmake --install"
for file in bin/bootmenu share/man/man1/bootmenu.1.gz share/doc/bootmenu/README.md.gz \
    share/doc/bootmenu/copyright share/doc/bootmenu/examples/demo/bootmenu.da\$ \
    share/doc/bootmenu/examples/demo/restart-demo libexec/bootmenu/dosbox-restart \
    libexec/bootmenu/qemu-restart \
    share/bash-completion/completions/bootmenu share/zsh/vendor-completions/_bootmenu; do
    [ -e "$WORK/prefix/$file" ] || fail "cmake --install did not install $file"
done
[ -x "$WORK/prefix/share/doc/bootmenu/examples/demo/restart-demo" ] || fail "restart-demo is not executable"
for program in dosbox-restart qemu-restart; do
    [ -x "$WORK/prefix/libexec/bootmenu/$program" ] || fail "$program is not executable"
done
[ -z "$(find "$WORK/prefix/share/doc" -name '*-restart')" ] || fail "a restart program under share/doc"
[ ! -x "$WORK/prefix/share/doc/bootmenu/examples/demo/syscfg.001" ] || fail "a slot file is executable"
zcat "$WORK/prefix/share/doc/bootmenu/README.md.gz" | cmp -s - "$ROOT/README.md" || fail "README.md.gz"

(cd "$BUILD" && "$CPACK" -G DEB -B "$WORK/out" >"$WORK/cpack.log" 2>&1) \
    || { cat "$WORK/cpack.log" >&2; fail "cpack -G DEB"; }
deb=$(ls "$WORK"/out/bootmenu_"$version"_*.deb) || fail "no package"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = bootmenu ] || fail "Package"
[ "$(field Version)" = "$version" ] || fail "Version"
[ "$(field Section)" = utils ] || fail "Section"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
field Depends | grep -q 'libc6 (>= ' || fail "dependencies not computed: $(field Depends)"
[ "$(field Description | wc -l)" -gt 2 ] || fail "no long description"

lintian -I -E --pedantic "$deb" >"$WORK/lintian.log" 2>&1
if grep -q '^[EW]: ' "$WORK/lintian.log"; then
    cat "$WORK/lintian.log" >&2
    fail "lintian: errors or warnings"
fi
# The hardening flags and the stripped .comment section are the release build's.
if grep -q '^CMAKE_BUILD_TYPE:[A-Z]*=Release$' "$BUILD/CMakeCache.txt" &&
    grep -qE '^I: .*(hardening-|binary-has-unneeded-section)' "$WORK/lintian.log"; then
    cat "$WORK/lintian.log" >&2
    fail "lintian: the release build is not hardened"
fi

dpkg -x "$deb" "$WORK/root"
[ "$("$WORK/root/usr/bin/bootmenu" --version </dev/null)" = "bootmenu $version" ] \
    || fail "the installed program does not answer --version"
[ -f "$WORK/root/usr/share/man/man1/bootmenu.1.gz" ] || fail "no manual page in the package"
zcat "$WORK/root/usr/share/man/man1/bootmenu.1.gz" | cmp -s - "$ROOT/bootmenu.1" \
    || fail "the packaged manual page is not bootmenu.1"
grep -q '^Copyright: 2026 the bootmenu authors$' "$WORK/root/usr/share/doc/bootmenu/copyright" \
    || fail "copyright file"
grep -qx 'Copyright 2026 the bootmenu authors' "$ROOT/LICENSE" || fail "LICENSE"
[ -x "$WORK/root/usr/share/doc/bootmenu/examples/demo/restart-demo" ] || fail "packaged restart-demo"
[ -x "$WORK/root/usr/libexec/bootmenu/qemu-restart" ] || fail "packaged qemu-restart"
[ -f "$WORK/root/usr/share/bash-completion/completions/bootmenu" ] || fail "packaged bash completion"
echo "PASS [deb]"
