#!/usr/bin/env bash
# Disk images whose names hold characters a shell would expand: mtools is given the open image
# (/dev/fd/3), never the name, so no shell starts (traced with strace), the named image is the
# one read and written, and nothing the name spells out is created. One name is a glob that
# would match another image beside it.
source "$(dirname "$0")/lib.sh"
command -v strace >/dev/null || { echo "SKIP [$CASE]: no strace"; exit 77; }
source "$ROOT/tests/shell/images.sh"
use_demo
export MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null
cd "$WORK" || fail "cd"
make_named() {  # image name, first line of its CONFIG.SYS
    image_floppy /dev/fd/7 7<>"$1" || fail "mformat $1"
    printf '%s\r\nFILES=20\r\n' "$2" >"$WORK/cfg"
    mcopy -i /dev/fd/7 "$WORK/cfg" ::/CONFIG.SYS 7<>"$1" || fail "mcopy $1"
}
in_image() { mtype -i /dev/fd/7 "::/$2" 7<"$1"; }
# LeakSanitizer cannot work under a tracer; the other checks of a sanitizer build still do.
asan="ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# Only execve stops the traced processes where the kernel can filter for it.
fast=--seccomp-bpf
strace -f $fast -qq -o /dev/null true 2>/dev/null || fast=

make_named "$WORK/qx.img" "REM the other image"
names=('g$(touch PWNED).img' 'b`touch PWNED`.img' 'd$HOME.img' 'p(x).img' 'k[1].img' 's*.img'
    '~t.img' 'c{a,b}.img' 'q?.img' 'w x;touch PWNED.img')
n=0
for name in "${names[@]}"; do
    n=$((n + 1))
    image="$WORK/$name"
    make_named "$image" "REM image $n"
    # The same under strace: every program started, with its arguments.
    (cd "$RUN" && env "$asan" BOOTMENU_DRIVE_C="$image" strace -f $fast -qq -o "$WORK/trace" \
        -e trace=execve "$BIN" --current </dev/null >"$WORK/out" 2>"$WORK/err") ||
        fail "[$name]: --current failed"
    expect_out "REM image $n"
    grep -q 'execve("/bin/sh\|execve("/usr/bin/sh\|execve("/bin/bash' "$WORK/trace" &&
        fail "[$name]: a shell was started"
    grep -q 'mtype", \["mtype", "-i", "/dev/fd/3@@0"' "$WORK/trace" ||
        fail "[$name]: mtype was not given the open image: $(grep execve "$WORK/trace")"
    grep -F -q "$name" "$WORK/trace" && grep execve "$WORK/trace" | grep -F -q "$name" &&
        fail "[$name]: a program was given the image's name"

    (cd "$RUN" && env "$asan" BOOTMENU_DRIVE_C="$image" strace -f $fast -qq -o "$WORK/trace" \
        -e trace=execve "$BIN" --apply 4 </dev/null >"$WORK/out" 2>"$WORK/err") ||
        fail "[$name]: --apply failed"
    grep -q 'execve("/bin/sh\|execve("/usr/bin/sh\|execve("/bin/bash' "$WORK/trace" &&
        fail "[$name]: a shell was started by --apply"
    in_image "$image" CONFIG.SYS | cmp -s - "$RUN/syscfg.004" || fail "[$name]: CONFIG.SYS not slot 4's"
    in_image "$image" AUTOEXEC.BAT | cmp -s - "$RUN/sysexec.004" || fail "[$name]: AUTOEXEC.BAT not slot 4's"
    fsck.fat -n /dev/fd/7 7<"$image" >/dev/null || fail "[$name]: fsck.fat"
done
[ "$(in_image "$WORK/qx.img" CONFIG.SYS | head -n 1 | tr -d '\r')" = "REM the other image" ] ||
    fail "the image a glob matches was written"
[ "$(in_image "$WORK/qx.img" AUTOEXEC.BAT 2>/dev/null)" = "" ] || fail "qx.img got an AUTOEXEC.BAT"
for made in PWNED "$RUN/PWNED" "$DRIVE_C/PWNED"; do
    [ ! -e "$made" ] || fail "$made was created"
done
pass
