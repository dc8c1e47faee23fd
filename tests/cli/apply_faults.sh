#!/usr/bin/env bash
# One copy of a switch that cannot be staged, for each cause: drive C keeps the whole old pair
# byte for byte, no temporary file is left, standard error names the file, the reason and the
# outcome, and the status is 1. Then what a replaced file keeps (an access list, an extended
# attribute, its mode) and what the next run removes after one was killed outright.
source "$(dirname "$0")/lib.sh"
trap 'chattr -i "$DRIVE_C/config.sys" 2>/dev/null; umount "$WORK/small" 2>/dev/null; rm -rf "$WORK"' EXIT
use_demo
cp "$DRIVE_C/autoexec.bat" "$WORK/autoexec.before"
cp "$DRIVE_C/config.sys" "$WORK/config.before"

# Slot 6 gets an autoexec.bat of 4 KiB and a config.sys of 40 KiB, so a file-size limit or a
# disk with room for one file stops the second copy, after the first has been staged.
head -c 4096 /dev/zero | tr '\0' 'a' >"$RUN/sysexec.006"
head -c 40960 /dev/zero | tr '\0' 'c' >"$RUN/syscfg.006"

reset_drive_c() {
    chattr -i "$DRIVE_C/config.sys" 2>/dev/null
    chmod -R u+w "$DRIVE_C" 2>/dev/null
    rm -rf "$DRIVE_C" && mkdir -p "$DRIVE_C"
    cp "$WORK/autoexec.before" "$DRIVE_C/autoexec.bat"
    cp "$WORK/config.before" "$DRIVE_C/config.sys"
}

expect_old_pair() {
    cmp -s "$WORK/autoexec.before" "$DRIVE_C/autoexec.bat" || fail "$1: autoexec.bat changed"
    if [ -f "$WORK/config.before" ] && [ -f "$DRIVE_C/config.sys" ]; then
        cmp -s "$WORK/config.before" "$DRIVE_C/config.sys" || fail "$1: config.sys changed"
    fi
}

expect_no_temporaries() {
    local left
    left=$(find "$RUN" "$DRIVE_C" -name '.*' 2>/dev/null)
    [ -z "$left" ] || fail "$1: left behind: $left"
}

# Each row: a name, how drive C is spoiled, the line standard error must hold.
fault_readonly() { chmod 0444 "$DRIVE_C/config.sys"; }
fault_directory() { rm "$DRIVE_C/config.sys" && mkdir "$DRIVE_C/config.sys"; }
fault_link_loop() {
    rm "$DRIVE_C/config.sys"
    ln -s loop-b "$DRIVE_C/config.sys"
    ln -s config.sys "$DRIVE_C/loop-b"
}
fault_hard_link() { ln "$DRIVE_C/config.sys" "$WORK/second-name"; }
fault_immutable() { chattr +i "$DRIVE_C/config.sys"; }
rows=(
    "readonly|bootmenu: c:\\config.sys: Access denied; drive C was not changed"
    "directory|bootmenu: c:\\config.sys: Access denied; drive C was not changed"
    "link_loop|bootmenu: c:\\config.sys: Path not found; drive C was not changed"
    "hard_link|bootmenu: c:\\config.sys: Access denied - the file has other hard links; drive C was not changed"
)
# Immutable (chattr +i) where the file system and the user allow it (root on ext4).
if touch "$WORK/probe" && chattr +i "$WORK/probe" 2>/dev/null; then
    chattr -i "$WORK/probe"
    rows+=("immutable|bootmenu: c:\\config.sys: Access denied; drive C was not changed")
else
    echo "note [$CASE]: no chattr +i here; the immutable row is left out"
fi
rm -f "$WORK/probe"
for row in "${rows[@]}"; do
    name=${row%%|*}
    want=${row#*|}
    reset_drive_c
    rm -f "$WORK/second-name"
    "fault_$name"
    run -- --apply 6
    expect_status 1
    expect_err "$want"
    expect_no_out
    expect_old_pair "$name"
    expect_no_temporaries "$name"
    if [ "$name" = hard_link ]; then
        cmp -s "$WORK/config.before" "$WORK/second-name" || fail "hard_link: the other name changed"
    fi
done
reset_drive_c

# A file-size limit between the two sizes (20 KiB): the first copy fits, the second does not.
reset_drive_c
STATUS=0
(cd "$RUN" && ulimit -f 20 && setsid -w env -i PATH=/usr/bin:/bin BOOTMENU_DRIVE_C="$DRIVE_C" \
    "$BIN" --apply 6 </dev/null >"$WORK/out" 2>"$WORK/err") || STATUS=$?
expect_status 1
expect_err "bootmenu: c:\\config.sys: Insufficient disk space; drive C was not changed"
expect_old_pair "ulimit -f"
expect_no_temporaries "ulimit -f"

# A disk with room for one file: drive C on a 64 KiB tmpfs (root only).
if [ "$(id -u)" = 0 ] && mkdir -p "$WORK/small" && mount -t tmpfs -o size=64k tmpfs "$WORK/small" 2>/dev/null; then
    cp "$WORK/autoexec.before" "$WORK/small/autoexec.bat"
    cp "$WORK/config.before" "$WORK/small/config.sys"
    head -c 20480 /dev/zero >"$WORK/small/filler"
    run BOOTMENU_DRIVE_C="$WORK/small" -- --apply 6
    expect_status 1
    # Seen before anything is written: the room is checked first.
    grep -Eqx 'bootmenu: c:\\: Disk full \(the switch needs [0-9]+ bytes, [0-9]+ (is|are) free\); nothing was kept and drive C was not changed' "$WORK/err" \
        || fail "full disk: $(cat "$WORK/err")"
    cmp -s "$WORK/autoexec.before" "$WORK/small/autoexec.bat" || fail "full disk: autoexec.bat changed"
    cmp -s "$WORK/config.before" "$WORK/small/config.sys" || fail "full disk: config.sys changed"
    [ -z "$(find "$WORK/small" -name '.*')" ] || fail "full disk: left behind: $(find "$WORK/small" -name '.*')"
    umount "$WORK/small"
else
    echo "note [$CASE]: no tmpfs could be mounted; the full-disk row is left out"
fi

# A file system with three free inodes and a pair no slot holds: two kept copies and the two
# staged files do not fit, so nothing is kept and nothing is switched (root only).
if [ "$(id -u)" = 0 ] && mkdir -p "$WORK/small" &&
    mount -t tmpfs -o size=1m,nr_inodes=6 tmpfs "$WORK/small" 2>/dev/null; then
    printf 'REM edited\r\n' | cat "$WORK/autoexec.before" - >"$WORK/small/autoexec.bat"
    printf 'REM edited\r\n' | cat "$WORK/config.before" - >"$WORK/small/config.sys"
    cp "$WORK/small/autoexec.bat" "$WORK/small/config.sys" "$WORK/"
    run BOOTMENU_DRIVE_C="$WORK/small" -- --apply 6
    expect_status 1
    expect_err "bootmenu: c:\\: Too many files (the kept copies and the switch need 4 directory entries, 3 are free); nothing was kept and drive C was not changed"
    [ "$(ls -A "$WORK/small" | sort | tr '\n' ' ')" = "autoexec.bat config.sys " ] \
        || fail "full file system: $(ls -A "$WORK/small")"
    cmp -s "$WORK/autoexec.bat" "$WORK/small/autoexec.bat" || fail "full file system: autoexec.bat changed"
    cmp -s "$WORK/config.sys" "$WORK/small/config.sys" || fail "full file system: config.sys changed"
    umount "$WORK/small"
else
    echo "note [$CASE]: no tmpfs could be mounted; the full-inode row is left out"
fi

# A config.sys of another user's that this user may write: only the superuser can give the new
# file that owner, so it is refused for anyone else (run here as nobody, when root can).
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
    reset_drive_c
    chmod 0755 "$WORK" "$RUN"
    chown nobody "$DRIVE_C" "$DRIVE_C/autoexec.bat"
    chmod 0666 "$DRIVE_C/config.sys"
    STATUS=0
    (cd "$RUN" && setsid -w setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
        env -i PATH=/usr/bin:/bin BOOTMENU_DRIVE_C="$DRIVE_C" "$BIN" --apply 6 \
        </dev/null >"$WORK/out" 2>"$WORK/err") || STATUS=$?
    expect_status 1
    expect_err "bootmenu: c:\\config.sys: Access denied - the file belongs to another user; drive C was not changed"
    expect_old_pair "another owner"
    [ "$(stat -c %U "$DRIVE_C/config.sys")" = root ] || fail "another owner: the owner changed"
    expect_no_temporaries "another owner"
    chown -R root "$DRIVE_C"

    # A config.sys its owner may write but not read cannot be kept, so it is not replaced.
    reset_drive_c
    chown -R nobody "$DRIVE_C"
    chmod 0200 "$DRIVE_C/config.sys"
    STATUS=0
    (cd "$RUN" && setsid -w setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
        env -i PATH=/usr/bin:/bin BOOTMENU_DRIVE_C="$DRIVE_C" "$BIN" --apply 6 \
        </dev/null >"$WORK/out" 2>"$WORK/err") || STATUS=$?
    expect_status 1
    expect_err "bootmenu: c:\\config.sys: Path/File access error (it cannot be read, so it cannot be kept); nothing was kept and drive C was not changed"
    chmod 0644 "$DRIVE_C/config.sys"
    expect_old_pair "unreadable"
    [ "$(ls -A "$DRIVE_C" | sort | tr '\n' ' ')" = "autoexec.bat config.sys " ] || fail "unreadable: $(ls -A "$DRIVE_C")"
    chown -R root "$DRIVE_C"
else
    echo "note [$CASE]: not root or no setpriv; the rows of another user's file are left out"
fi

# A slot file that is a pipe, held open by a writer: named, nothing changes, no wait.
reset_drive_c
mkfifo "$WORK/pipe"
mv "$RUN/syscfg.006" "$WORK/syscfg.006" && mv "$WORK/pipe" "$RUN/syscfg.006"
exec 8<>"$RUN/syscfg.006"  # a writer that never writes nor closes
run -- --apply 6
exec 8>&-
rm "$RUN/syscfg.006" && mv "$WORK/syscfg.006" "$RUN/syscfg.006"
expect_status 1
expect_err "bootmenu: syscfg.006: Path/File access error in $RUN"
expect_old_pair "pipe"
expect_no_temporaries "pipe"

# A replaced file keeps its access list, its extended attributes and its mode; the group's
# bits (the list's mask) are not widened.
if command -v setfacl >/dev/null && command -v setfattr >/dev/null &&
    setfacl -m u:nobody:r "$DRIVE_C/config.sys" 2>/dev/null &&
    setfattr -n user.origin -v kept "$DRIVE_C/config.sys" 2>/dev/null; then
    reset_drive_c
    chmod 0640 "$DRIVE_C/config.sys"
    setfacl -m u:nobody:r "$DRIVE_C/config.sys"
    setfattr -n user.origin -v kept "$DRIVE_C/config.sys"
    getfacl -c "$DRIVE_C/config.sys" 2>/dev/null >"$WORK/acl.before"
    run -- --apply 6
    expect_status 0
    cmp -s "$RUN/syscfg.006" "$DRIVE_C/config.sys" || fail "acl: config.sys is not syscfg.006"
    getfacl -c "$DRIVE_C/config.sys" 2>/dev/null | diff "$WORK/acl.before" - >/dev/null ||
        fail "acl: the access list changed: $(getfacl -c "$DRIVE_C/config.sys" 2>/dev/null)"
    [ "$(getfattr --only-values -n user.origin "$DRIVE_C/config.sys" 2>/dev/null)" = kept ] ||
        fail "acl: the extended attribute is gone"
    [ "$(stat -c %a "$DRIVE_C/config.sys")" = 640 ] || fail "acl: mode $(stat -c %a "$DRIVE_C/config.sys")"
    [ -z "$(getfacl -c "$DRIVE_C/autoexec.bat" 2>/dev/null | grep '^user:[a-z]')" ] ||
        fail "acl: autoexec.bat gained an access list"
else
    echo "note [$CASE]: no setfacl/setfattr or no support here; the attribute row is left out"
fi

# A run killed outright leaves its temporary files; the next run removes the program's own,
# owned by this user and held by nobody, and nothing else.
reset_drive_c
printf 'half\r\n' >"$DRIVE_C/.bootmenu~config.sys.Ab3dE9"
printf 'half\r\n' >"$RUN/.bootmenu~bootmenu.tmp.Xy12zQ"
printf 'mine\r\n' >"$DRIVE_C/.config.sys.backup"
printf 'held\r\n' >"$DRIVE_C/.bootmenu~autoexec.bat.Held01"
exec 9<"$DRIVE_C/.bootmenu~autoexec.bat.Held01"
flock -n 9 || fail "the held temporary file could not be locked"
run -- --apply 6
exec 9<&-
expect_status 0
[ ! -e "$DRIVE_C/.bootmenu~config.sys.Ab3dE9" ] || fail "leftover in drive C not removed"
[ ! -e "$RUN/.bootmenu~bootmenu.tmp.Xy12zQ" ] || fail "leftover in the working directory not removed"
[ -e "$DRIVE_C/.config.sys.backup" ] || fail "a file of the user's was removed"
[ -e "$DRIVE_C/.bootmenu~autoexec.bat.Held01" ] || fail "a temporary file a live run holds was removed"
pass
