#!/usr/bin/env bash
# The bash completion, run as bash runs it: options and their prefixes, slot numbers with
# their descriptions from the slots -C names, one number alone once it is the only match,
# directories for -C, directories and disk images for --drive-c, the forms of --list. The
# zsh completion is at least read without a syntax error.
source "$(dirname "$0")/lib.sh"
use_demo
source "$ROOT/completion/bootmenu.bash"
[ "$(complete -p bootmenu)" = "complete -F _bootmenu bootmenu" ] || fail "not registered"

# Completes the words given (the last one is the word being typed); COMPREPLY's entries are
# then in $WORK/reply, one a line, sorted.
complete_line() {
    COMP_WORDS=("$BIN" "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _bootmenu
    printf '%s\n' "${COMPREPLY[@]}" | sort >"$WORK/reply"
}
expect_reply() {
    [ "$(cat "$WORK/reply")" = "$1" ] || fail "completing [${COMP_WORDS[*]:1}]: got [$(cat "$WORK/reply")], expected [$1]"
}

complete_line --ap
expect_reply "--apply"
complete_line --d
expect_reply "--describe
--diff
--drive-c"

cd "$WORK"
complete_line -C run --show 1
expect_reply "$(printf '%s\n' "1:Standard DOS 6 set-up" "10:(empty)" "11:Backup and disk repair" \
    "12:Serial terminal link" "13:Low memory test" "14:(empty)" "15:Spare configuration" \
    "16:(empty)" "17:(empty)" "18:(empty)" "19:(empty)" | sort)"
complete_line -C run --apply 3
expect_reply "3"
complete_line -C run --apply ""
[ "$(wc -l <"$WORK/reply")" = 20 ] || fail "not twenty slots"
grep -qx "4:Network client" "$WORK/reply" || fail "slot 4's description"
# Without -C the slots of the working directory, which has none: nothing is offered.
complete_line --apply ""
[ -z "$(cat "$WORK/reply")" ] || fail "slots offered without a menu file"

mkdir -p "$WORK/images/sub"
touch "$WORK/images/hd.img" "$WORK/images/FLOPPY.IMA" "$WORK/images/notes.txt"
complete_line -C images/
expect_reply "images/sub"
complete_line --drive-c images/
expect_reply "images/FLOPPY.IMA
images/hd.img
images/sub"
complete_line --list = ""
expect_reply "text
tsv"

command -v zsh >/dev/null || pass
zsh -n "$ROOT/completion/_bootmenu" || fail "zsh cannot read _bootmenu"
command -v tmux >/dev/null || pass

# zsh's completion, run by zsh itself in a terminal (tmux on a private socket): a prefix
# becomes the option, and the slots that match a number are listed with their descriptions.
SOCKET="$WORK/tmux.sock"
tm() { tmux -S "$SOCKET" "$@"; }
trap 'tm kill-server 2>/dev/null; rm -rf "$WORK"' EXIT
mkdir -p "$WORK/bin"
ln -s "$BIN" "$WORK/bin/bootmenu"
tm -f /dev/null new-session -d -s z -x 100 -y 20 -c "$WORK" \
    "env -i HOME=$WORK TERM=xterm PATH=$WORK/bin:/usr/bin:/bin zsh -f"
tm send-keys -t z "fpath=($ROOT/completion \$fpath); autoload -U compinit; compinit -u -d $WORK/zcompdump; PS1='> '; clear" Enter
wait_line() {  # waits until the pane's last non-empty line is exactly $1
    local i
    for ((i = 0; i < 200; i++)); do
        [ "$(tm capture-pane -p -t z | grep -v '^$' | tail -n 1 | sed 's/ *$//')" = "$1" ] && return 0
        sleep 0.05
    done
    fail "zsh: expected the line [$1], got [$(tm capture-pane -p -t z | grep -v '^$' | tail -n 1)]"
}
wait_line '>'
tm send-keys -t z 'bootmenu --ap' Tab
wait_line '> bootmenu --apply='
tm send-keys -t z C-u 'bootmenu -C run --show 2' Tab
tm send-keys -t z Tab
for ((i = 0; i < 200; i++)); do
    tm capture-pane -p -t z | grep -q -- '-- Emergency minimal' && break
    sleep 0.05
done
tm capture-pane -p -t z | grep -q -- '-- Games: max free memory' || fail "zsh lists no slot descriptions"
pass
