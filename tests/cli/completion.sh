#!/usr/bin/env bash
# The completions. bash's, called as bash-completion calls it: options and their prefixes,
# slot numbers with their descriptions in number order from the slots -C names (only the
# filled ones for --apply, --show and --diff), one number alone once it is the only match,
# directories for -C, directories and disk images (virtual disks, upper-case names) for
# --drive-c, the forms of --list, and the words of the line taken as the program gets them.
# Then bash and zsh themselves in a terminal (tmux), with names that hold blanks.
source "$(dirname "$0")/lib.sh"
BASH_COMPLETION=/usr/share/bash-completion/bash_completion
[ -r "$BASH_COMPLETION" ] || { echo "SKIP [$CASE]: no bash-completion"; exit 77; }
source "$BASH_COMPLETION"
source "$ROOT/completion/bootmenu.bash"
[ "$(complete -p bootmenu)" = "complete -F _bootmenu bootmenu" ] || fail "not registered"
mkdir -p "$WORK/my configs"
cp -r "$ROOT"/demo/. "$WORK/my configs"/
mv "$WORK/my configs/config.sys" "$WORK/my configs/autoexec.bat" "$DRIVE_C"/
export BOOTMENU_DRIVE_C=$DRIVE_C

# Completes the words given as typed (the last one is the word being typed); COMPREPLY's
# entries are then in $WORK/reply, one a line, in their order.
complete_line() {
    COMP_WORDS=("$BIN" "$@")
    COMP_CWORD=$#
    COMP_LINE="bootmenu $*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _bootmenu
    printf '%s\n' "${COMPREPLY[@]}" >"$WORK/reply"
}
expect_reply() {
    [ "$(cat "$WORK/reply")" = "$1" ] || fail "completing [$COMP_LINE]: got [$(cat "$WORK/reply")], expected [$1]"
}

complete_line --ap
expect_reply "--apply"
complete_line --d
expect_reply "--describe
--diff
--drive-c"

cd "$WORK" || fail "cd"
complete_line -C 'my\ configs' --show 1
expect_reply "1:Standard DOS 6 set-up
13:Low memory test"
complete_line -C '"my configs"' --save 1
expect_reply "1:Standard DOS 6 set-up
10:(empty)
11:Backup and disk repair
12:Serial terminal link
13:Low memory test
14:(empty)
15:Spare configuration
16:(empty)
17:(empty)
18:(empty)
19:(empty)"
complete_line "-C'my configs'" --apply 3
expect_reply "3"
complete_line -C 'my\ configs' --apply ''
expect_reply "$(printf '%s\n' "1:Standard DOS 6 set-up" "2:Games: max free memory" "3:Games with EMS" \
    "4:Network client" "5:Graphical desktop" "6:CD-ROM and sound card" \
    "7:Clean boot without drivers" "8:Programming tools" "13:Low memory test")"
# Drive C is not there yet: the slots are listed all the same.
complete_line -C 'my\ configs' --drive-c nowhere --describe 7
expect_reply "7"
# Without -C the slots of the working directory, which has none: nothing is offered.
complete_line --apply ''
expect_reply ""

mkdir -p "$WORK/images/sub"
touch "$WORK/images/hd.img" "$WORK/images/FLOPPY.IMA" "$WORK/images/notes.txt" \
    "$WORK/images/dos.qcow2" "$WORK/images/old.VDI" "$WORK/images/w.vmdk" "$WORK/images/x.vhd"
complete_line -C images/
expect_reply "images/sub"
complete_line --drive-c images/
[ "$(sort "$WORK/reply")" = "$(printf '%s\n' images/FLOPPY.IMA images/dos.qcow2 images/hd.img \
    images/old.VDI images/sub images/w.vmdk images/x.vhd | sort)" ] ||
    fail "--drive-c images/: got [$(cat "$WORK/reply")]"
complete_line --list=
expect_reply "text
tsv"

# A word of the line as the program gets it: quotes and backslashes off, nothing run.
while IFS='|' read -r typed value; do
    [ "$(_bootmenu_dequote "$typed")" = "$value" ] || fail "[$typed] taken as [$(_bootmenu_dequote "$typed")]"
done <<CASES
my\\ configs|my configs
'my configs'|my configs
"my configs"|my configs
"back\\slash"|back\\slash
'back\\slash'|back\\slash
"a\\"b"|a"b
~/dos|$HOME/dos
\$(touch PWNED)|\$(touch PWNED)
CASES
[ ! -e PWNED ] || fail "a word of the line was run"

command -v tmux >/dev/null || pass
SOCKET="$WORK/tmux.sock"
tm() { tmux -S "$SOCKET" "$@"; }
trap 'tm kill-server 2>/dev/null; rm -rf "$WORK"' EXIT
mkdir -p "$WORK/bin" "$WORK/disks"
ln -s "$BIN" "$WORK/bin/bootmenu"
touch "$WORK/disks/with blank.img" "$WORK/disks/DISK.IMA"
pane() { tm capture-pane -p -t "$1"; }
wait_line() {  # session, text: waits until the pane's last non-empty line is exactly the text
    local i
    for ((i = 0; i < 200; i++)); do
        [ "$(pane "$1" | grep -v '^$' | tail -n 1 | sed 's/ *$//')" = "$2" ] && return 0
        sleep 0.05
    done
    fail "$1: expected the line [$2], got [$(pane "$1" | grep -v '^$' | tail -n 1)]"
}
wait_text() {  # session, extended regular expression
    local i
    for ((i = 0; i < 200; i++)); do
        pane "$1" | grep -Eq -- "$2" && return 0
        sleep 0.05
    done
    fail "$1: the pane never showed [$2]: $(pane "$1")"
}
wait_slots() {  # session, the pattern of a slot's line, the slot numbers in their order
    local i
    for ((i = 0; i < 200; i++)); do
        [ "$(pane "$1" | grep -Eo -- "$2" | grep -Eo '[0-9]+' | xargs)" = "$3" ] && return 0
        sleep 0.05
    done
    fail "$1: expected the slots [$3] in this order: $(pane "$1")"
}
shell_env="env -i HOME=$WORK HISTFILE=/dev/null TERM=xterm PATH=$WORK/bin:/usr/bin:/bin BOOTMENU_DRIVE_C=$DRIVE_C"

# bash, with bash-completion as an interactive shell loads it; one completion a line.
tm -f /dev/null new-session -d -s b -x 100 -y 40 -c "$WORK" "$shell_env bash --norc --noprofile"
tm send-keys -t b "source $BASH_COMPLETION; source $ROOT/completion/bootmenu.bash; bind 'set completion-display-width 0'; PS1='> '; clear" Enter
wait_line b '>'
tm send-keys -t b 'bootmenu -C my\ co' Tab
wait_line b '> bootmenu -C my\ configs/'
tm send-keys -t b ' --apply ' Tab Tab
wait_text b '^13:Low memory test'
wait_slots b '^[0-9]+:' "1 2 3 4 5 6 7 8 13"
tm send-keys -t b C-c
wait_line b '>'
tm send-keys -t b 'clear; bootmenu --drive-c disks/with' Tab
wait_line b '> clear; bootmenu --drive-c disks/with\ blank.img'
tm send-keys -t b C-u 'clear; bootmenu --drive-c disks/D' Tab
wait_line b '> clear; bootmenu --drive-c disks/DISK.IMA'

# zsh: a prefix becomes the option, and the filled slots of the -C with blanks are listed
# with their descriptions in number order; the disk image with an upper-case name is offered.
tm new-session -d -s z -x 100 -y 40 -c "$WORK" "$shell_env zsh -f"
tm send-keys -t z "fpath=($ROOT/completion \$fpath); autoload -U compinit; compinit -u -d $WORK/zcompdump; PS1='> '; clear" Enter
wait_line z '>'
tm send-keys -t z 'bootmenu --ap' Tab
wait_line z '> bootmenu --apply='
tm send-keys -t z C-u 'bootmenu -C my\ configs --show ' Tab
wait_text z -- '-- Low memory test'
wait_slots z '^[0-9]+' "1 2 3 4 5 6 7 8 13"
tm send-keys -t z C-u 'clear; bootmenu --drive-c=disks/D' Tab
wait_line z '> clear; bootmenu --drive-c=disks/DISK.IMA'
# Its description keeps the backslash of c:\config.sys (Ctrl+D lists the choices).
tm send-keys -t z C-u 'clear; bootmenu --cu' C-d
wait_text z '--current +-- the first field of c:\\config\.sys'
pass
