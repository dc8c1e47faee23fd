#!/usr/bin/env bash
# A drive C that is no drive C, for every action that reads or changes it: the line names the
# drive C tried and why it is not one, status 1 (2 where the name itself is wrong: a partition
# number outside 1 to 4), and neither the menu file nor anything named as drive C changes.
# --show and --describe need no drive C. The menu's F1 names it too, once the terminal is back.
source "$(dirname "$0")/lib.sh"
source "$ROOT/tests/shell/images.sh"
use_demo
cd "$WORK" || fail "cd"
echo "not a disk" >"$WORK/notes.txt"
head -c 65536 /dev/urandom >"$WORK/noise.img"
: >"$WORK/empty.img"
image_floppy "$WORK/floppy.img" || fail "mformat floppy"
image_hard_disk "$WORK/hd.img" 24M ',8M,6\n,8M,83' || fail "hard disk"
image_partitioned "$WORK/blank.img" 8M ',4M,83' || fail "partitioned"
mkdir -p "$WORK/locked"
chmod 000 "$WORK/locked"
trap 'chmod 700 "$WORK/locked"; rm -rf "$WORK"' EXIT
md5() { md5sum "$RUN/bootmenu.da\$" "$WORK"/*.img "$WORK/notes.txt" 2>/dev/null; }
md5 >"$WORK/before"

while IFS='|' read -r drive status reason; do
    for action in --list --active --current "--apply 3" "--save 9" "--diff 3"; do
        read -ra words <<<"$action"
        run -- --drive-c "$drive" "${words[@]}"
        expect_status "$status"
        expect_no_out
        expect_err "bootmenu: drive C $drive: $reason"
    done
done <<CASES
$WORK/none|1|no such file or directory
$WORK/notes.txt|1|not a FAT file system (shorter than one sector)
$WORK/noise.img|1|not a FAT file system
$WORK/empty.img|1|not a FAT file system (shorter than one sector)
/dev/null|1|not a directory or a disk image
$WORK/hd.img:2|1|partition 2: not a FAT file system
$WORK/hd.img:3|1|partition 3: the disk has 2
$WORK/blank.img|1|no FAT partition (the disk has 1)
$WORK/floppy.img:1|1|a floppy image has no partitions
$WORK/hd.img:0|2|a partition number is 1 to 4
$WORK/hd.img:5|2|a partition number is 1 to 4
CASES
[ "$(id -u)" = 0 ] || {
    run -- --drive-c "$WORK/locked" --current
    expect_status 1
    expect_err "bootmenu: drive C $WORK/locked: permission denied"
}
md5 | cmp -s - "$WORK/before" || fail "a refused action changed a file"

# The variable is checked as the option is; a name no disk makes right is a usage error
# even for the actions that need no drive C.
run BOOTMENU_DRIVE_C="$WORK/none" -- --active
expect_status 1
expect_err "bootmenu: drive C $WORK/none: no such file or directory"
run -- --drive-c "$WORK/hd.img:0" --show 1
expect_status 2
expect_err "bootmenu: drive C $WORK/hd.img:0: a partition number is 1 to 4"
run -- --drive-c "$WORK/none" --show 1
expect_status 0
# --active tells a drive C that cannot be read from one whose pair is in no slot.
printf 'REM edited\r\n' >>"$DRIVE_C/config.sys"
run -- --drive-c "$DRIVE_C" --active
expect_status 1
expect_err "bootmenu: drive C's start-up files are in no slot"

# The menu: F1 on a drive C that is not there ends with the failure report, F10 with its
# progress lines; the line after each, once the terminal is back, names drive C.
command -v tmux >/dev/null || pass
SOCKET="$WORK/tmux.sock"
tm() { tmux -S "$SOCKET" "$@"; }
trap 'tm kill-server 2>/dev/null; chmod 700 "$WORK/locked"; rm -rf "$WORK"' EXIT
waited() {  # session, pattern: waits until the pane shows it
    local i
    for ((i = 0; i < 400; i++)); do
        tm capture-pane -p -t "$1" | grep -q -- "$2" && return 0
        sleep 0.05
    done
    fail "the pane never showed [$2]: $(tm capture-pane -p -t "$1")"
}
for key in F1 F10; do
    tm -f /dev/null new-session -d -s "$key" -x 80 -y 25 -c "$RUN" \
        "env -i TERM=xterm LANG=C.UTF-8 PATH=/usr/bin:/bin '$BIN' --drive-c '$WORK/none' 2>'$WORK/err'; echo \"status \$?\"; sleep 600"
    waited "$key" 'F10'
    tm send-keys -t "$key" "$key"
    # The report waits for a key, and discards those typed before: a key until the end.
    for ((i = 0; i < 400; i++)); do
        tm capture-pane -p -t "$key" | grep -q '^status' && break
        [ "$key" = F1 ] && tm send-keys -t "$key" Enter
        sleep 0.05
    done
    waited "$key" '^status 1'
    expect_err "$(
        [ "$key" = F10 ] && echo 'bootmenu: c:\autoexec.bat: Path not found; drive C was not changed'
        echo "bootmenu: drive C $WORK/none: no such file or directory"
    )"
done
pass
SOCKET="$WORK/tmux.sock"
tm() { tmux -S "$SOCKET" "$@"; }
trap 'tm kill-server 2>/dev/null; chmod 700 "$WORK/locked"; rm -rf "$WORK"' EXIT
tm -f /dev/null new-session -d -s m -x 80 -y 25 -c "$RUN" \
    "env -i TERM=xterm LANG=C.UTF-8 PATH=/usr/bin:/bin '$BIN' --drive-c '$WORK/none' 2>'$WORK/err'; echo \"status \$?\"; sleep 600"
waited() {  # waits until the pane shows the pattern
    local i
    for ((i = 0; i < 400; i++)); do
        tm capture-pane -p -t m | grep -q -- "$1" && return 0
        sleep 0.05
    done
    fail "the pane never showed [$1]: $(tm capture-pane -p -t m)"
}
waited 'F10'
tm send-keys -t m F1
waited 'Hit any key'
# Keys typed before the report waits are discarded: a key until the program has ended.
for ((i = 0; i < 200; i++)); do
    tm capture-pane -p -t m | grep -q '^status' && break
    tm send-keys -t m Enter
    sleep 0.05
done
waited '^status 1'
expect_err "bootmenu: drive C $WORK/none: no such file or directory"
pass
