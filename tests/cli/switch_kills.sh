#!/usr/bin/env bash
# A switch killed outright (SIGKILL, from strace) before each step of putting its pair in
# place: each rename, link, removal and flush on a directory, each mtools run started or
# ended on a raw image and a loop device. After each kill a run that only reads (--current,
# --list, --active) finds drive C holding the old pair or the slot's whole pair, having
# finished or undone what the killed run left and said so on standard error; a switch then
# goes through, and the user's own pair is still on drive C.
source "$(dirname "$0")/lib.sh"
source "$ROOT/tests/e2e/lib_image.sh"
command -v strace >/dev/null || { echo "SKIP: strace is not installed"; exit 77; }
strace -qq -o /dev/null true 2>/dev/null || { echo "SKIP: strace cannot trace here"; exit 77; }
use_demo
printf 'REM mine\r\n' >"$WORK/own.autoexec"
printf 'FILES=33\r\n' >"$WORK/own.config"
READERS=(--current --list --active)
LOOP=
cleanup() {
    [ -n "$LOOP" ] && losetup -d "$LOOP"
    rm -rf "$WORK"
}
trap cleanup EXIT

# Drive C's pair into $WORK/held.*, and the names beside it into $WORK/names: by kind.
read_directory() {
    cat "$DRIVE_C/autoexec.bat" >"$WORK/held.autoexec" 2>/dev/null
    cat "$DRIVE_C/config.sys" >"$WORK/held.config" 2>/dev/null
    ls -A "$DRIVE_C" >"$WORK/names"
}
read_image() {
    mtype -i "$AT" ::/AUTOEXEC.BAT >"$WORK/held.autoexec" 2>/dev/null
    mtype -i "$AT" ::/CONFIG.SYS >"$WORK/held.config" 2>/dev/null
    mdir -b -a -i "$AT" ::/ 2>/dev/null | sed 's|^::/||' >"$WORK/names"
}
fresh_directory() {
    rm -rf "$DRIVE_C" && mkdir "$DRIVE_C"
    cp "$WORK/own.autoexec" "$DRIVE_C/autoexec.bat"
    cp "$WORK/own.config" "$DRIVE_C/config.sys"
}
fresh_image() {
    cp "$WORK/clean.img" "$IMAGE"
    [ -n "$LOOP" ] && blockdev --flushbufs "$LOOP"
}
holds() { cmp -s "$WORK/held.autoexec" "$1" && cmp -s "$WORK/held.config" "$2"; }
# The user's own file is on drive C under some name.
kept_somewhere() { # file, how drive C is read
    local name
    while read -r name; do
        if [ "$2" = directory ]; then
            cmp -s "$DRIVE_C/$name" "$1" && return 0
        else
            mtype -i "$AT" "::/$name" 2>/dev/null | cmp -s - "$1" && return 0
        fi
    done <"$WORK/names"
    return 1
}

# kill_table drive-C kind syscalls...: for each syscall, the switch is killed before its 1st,
# 2nd, ... call until a switch runs to its end.
kill_table() {
    local drive=$1 kind=$2 call n status reader steps=0 left
    shift 2
    for call in "$@"; do
        n=1
        while :; do
            "fresh_$kind"
            # In a shell of its own, whose note of the kill goes nowhere. (LeakSanitizer does
            # not run under a tracer: a sanitizer build checks leaks everywhere else.)
            (cd "$RUN" && env -i PATH=/usr/bin:/bin:/usr/sbin:/sbin BOOTMENU_DRIVE_C="$drive" \
                ASAN_OPTIONS=detect_leaks=0 \
                strace -qq -o /dev/null -e trace="$call" -e inject="$call:signal=KILL:when=$n" \
                "$BIN" --apply 2 </dev/null >/dev/null 2>&1
            echo $? >"$WORK/status") 2>/dev/null
            status=$(cat "$WORK/status")
            [ "$status" = 137 ] || break
            steps=$((steps + 1))
            case $kind in directory) read_directory ;; *) read_image ;; esac
            cp "$WORK/names" "$WORK/names.killed"
            left=$(grep -ciE '^\.bootmenu~|^~.*\.\$[PNOU]\$$' "$WORK/names")
            reader=${READERS[$((steps % 3))]}
            run BOOTMENU_DRIVE_C="$drive" -- "$reader"
            # --active ends with 1 while drive C holds the pair no slot holds.
            [ "$STATUS" = 0 ] || [ "$reader:$STATUS" = --active:1 ] || fail "$reader: status $STATUS"
            if [ "$left" -gt 0 ] && [ ! -s "$WORK/err" ]; then
                fail "$kind, killed before $call #$n: $reader said nothing of what it found: $(tr "\n" " " <"$WORK/names.killed")"
            fi
            case $kind in directory) read_directory ;; *) read_image ;; esac
            holds "$WORK/own.autoexec" "$WORK/own.config" ||
                holds "$RUN/sysexec.002" "$RUN/syscfg.002" ||
                fail "$kind, killed before $call #$n: drive C holds a mixed pair after $reader"
            if grep -qiE '^\.bootmenu~|^~.*\.\$[PNOU]\$$' "$WORK/names"; then
                fail "$kind, killed before $call #$n: left after $reader: $(tr '\n' ' ' <"$WORK/names")"
            fi
            run BOOTMENU_DRIVE_C="$drive" -- --apply 2
            expect_status 0
            case $kind in directory) read_directory ;; *) read_image ;; esac
            holds "$RUN/sysexec.002" "$RUN/syscfg.002" ||
                fail "$kind, killed before $call #$n: the next switch did not switch"
            kept_somewhere "$WORK/own.autoexec" "$kind" && kept_somewhere "$WORK/own.config" "$kind" ||
                fail "$kind, killed before $call #$n: the user's pair is lost: $(tr '\n' ' ' <"$WORK/names")"
            n=$((n + 1))
        done
        [ "$status" = 0 ] || fail "$kind: the switch not killed failed ($status)"
    done
    [ "$steps" -ge 4 ] || fail "$kind: only $steps kills landed"
    echo "$drive: $steps kills, each followed by a reader and a switch"
}

kill_table "$DRIVE_C" directory renameat2 linkat renameat unlinkat fsync

# A rename refused part way (config.sys's, the second): autoexec.bat gets its old file back
# and the line says drive C was not changed, also when a kill cuts the putting back short;
# when the putting back is refused too, the line says what was replaced.
fresh_directory
run -- --save 14
expect_status 0
refused() { # strace's words after the rename's refusal
    (cd "$RUN" && env -i PATH=/usr/bin:/bin BOOTMENU_DRIVE_C="$DRIVE_C" ASAN_OPTIONS=detect_leaks=0 \
        strace -qq -o /dev/null \
        -e trace=renameat,"${1%%:*}" -e inject=renameat:error=EPERM:when="$2" ${1:+-e inject="$1"} \
        "$BIN" --apply 2 </dev/null >"$WORK/out" 2>"$WORK/err"
    echo $? >"$WORK/status") 2>/dev/null
    STATUS=$(cat "$WORK/status")
}
for call in renameat2 unlinkat fsync; do
    n=1
    while :; do
        refused "$call:signal=KILL:when=$n" 2
        [ "$STATUS" = 137 ] || break
        run -- --current
        read_directory
        holds "$WORK/own.autoexec" "$WORK/own.config" || holds "$RUN/sysexec.002" "$RUN/syscfg.002" ||
            fail "refused, killed before $call #$n: drive C holds a mixed pair"
        grep -qE '^\.bootmenu~' "$WORK/names" && fail "refused, killed before $call #$n: left: $(tr '\n' ' ' <"$WORK/names")"
        fresh_directory
        n=$((n + 1))
    done
    expect_status 1
    grep -qF 'c:\config.sys: Access denied; drive C was not changed' "$WORK/err" ||
        fail "the refused rename's line does not say drive C was not changed"
    read_directory
    holds "$WORK/own.autoexec" "$WORK/own.config" || fail "the refused rename left a changed drive C"
    [ "$(wc -l <"$WORK/names")" = 2 ] || fail "the refused rename left: $(tr '\n' ' ' <"$WORK/names")"
done
refused "" 2+
expect_status 1
grep -qF 'c:\config.sys: Access denied; only c:\autoexec.bat was replaced' "$WORK/err" ||
    fail "a putting back refused too is not told"
read_directory
kept_somewhere "$WORK/own.autoexec" directory || fail "the old autoexec.bat is lost when it cannot go back"
rm "$RUN/syscfg.014" "$RUN/sysexec.014"  # the user's pair is in no slot again

# A raw image: killed before each mtools run starts, and after each one ends.
printf 'REM mine\r\n' >"$DRIVE_C/autoexec.bat"
printf 'FILES=33\r\n' >"$DRIVE_C/config.sys"
make_image
cp "$IMAGE" "$WORK/clean.img"
AT=$IMAGE_AT
kill_table "$IMAGE" image clone3 clone wait4

# An image's second rename into place refused (mren failing on its sixth run: two copies
# marked ready, autoexec.bat's old file given its second name and the new one put in place,
# config.sys's given its second name): both old files go back and the line says drive C was
# not changed, also when a kill cuts the putting back short at any mtools run. The tools are
# stood in for by a script that counts their runs, refuses that rename and kills the program
# at the run asked for.
mkdir -p "$WORK/bin"
cat >"$WORK/bin/tool" <<SCRIPT
#!/bin/sh
tool=\$(basename "\$0")
echo "\$tool" >>"$WORK/tool-runs"
[ "\$(wc -l <"$WORK/tool-runs")" = "\$(cat "$WORK/kill-at")" ] && { kill -KILL "\$PPID"; exit 1; }
[ "\$tool" = mren ] && [ "\$(grep -c '^mren\$' "$WORK/tool-runs")" = 6 ] && exit 1
exec /usr/bin/\$tool "\$@"
SCRIPT
chmod +x "$WORK/bin/tool"
for tool in mcopy mren mdel mattrib mtype mdir minfo; do ln -s tool "$WORK/bin/$tool"; done
fresh_image
run BOOTMENU_DRIVE_C="$IMAGE" -- --save 14
n=1
while :; do
    fresh_image
    echo "$n" >"$WORK/kill-at"
    : >"$WORK/tool-runs"
    { run BOOTMENU_DRIVE_C="$IMAGE" PATH="$WORK/bin:/usr/bin:/bin" -- --apply 2; } 2>/dev/null
    [ "$STATUS" = 137 ] || break
    run BOOTMENU_DRIVE_C="$IMAGE" -- --current
    read_image
    holds "$WORK/own.autoexec" "$WORK/own.config" || holds "$RUN/sysexec.002" "$RUN/syscfg.002" ||
        fail "image, refused, killed at mtools run $n: drive C holds a mixed pair"
    grep -qiE '^~.*\.\$[PNOU]\$$' "$WORK/names" &&
        fail "image, refused, killed at mtools run $n: left: $(tr '\n' ' ' <"$WORK/names")"
    n=$((n + 1))
done
rm "$RUN/syscfg.014" "$RUN/sysexec.014"
[ "$n" -gt 8 ] || fail "image, refused: only $((n - 1)) kills landed"
expect_status 1
grep -qF 'c:\config.sys: ' "$WORK/err" && grep -qF 'drive C was not changed' "$WORK/err" ||
    fail "the image's refused rename does not say drive C was not changed"
read_image
holds "$WORK/own.autoexec" "$WORK/own.config" || fail "the image's refused rename left a changed pair"
grep -qiE '^~.*\.\$[PNOU]\$$' "$WORK/names" && fail "the refused rename left: $(tr '\n' ' ' <"$WORK/names")"

# The same image as a loop device, where root may make one.
if [ "$(id -u)" = 0 ] && LOOP=$(losetup -f --show "$IMAGE" 2>/dev/null); then
    AT="$LOOP@@$((PART_START * 512))"
    export MTOOLS_SKIP_CHECK=1
    kill_table "$LOOP" image clone3 clone wait4
fi
pass
