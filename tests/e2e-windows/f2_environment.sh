#!/usr/bin/env bash
# F2 lists the process's environment as the program's own "set" writes it: the recognised
# variables on their lines, the search path in its grid; a key goes back to the menu, and the
# listing is removed, a link planted at its name included. The prefix's registry spells the names as Windows does (ComSpec, Path),
# and the variables are recognised all the same.
source "$(dirname "$0")/lib.sh"
KEY='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
spell() {
    local from=$1 to=$2 value
    value=$(wine reg query "$KEY" /v "$from" </dev/null 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$from *REG_EXPAND_SZ *//p")
    [ -n "$value" ] || return 1
    wine reg delete "$KEY" /v "$from" /f </dev/null >/dev/null 2>&1 &&
        wine reg add "$KEY" /v "$to" /t REG_EXPAND_SZ /d "$value" /f </dev/null >/dev/null 2>&1
}
restore_names() {
    spell ComSpec COMSPEC
    spell Path PATH
    e2e_cleanup
}
trap restore_names EXIT
spell COMSPEC ComSpec || fail "cannot spell COMSPEC as ComSpec"
spell PATH Path || fail "cannot spell PATH as Path"
use_demo
# A link planted at the listing's name: the listing replaces the link, never what it leads to.
printf 'kept\r\n' >"$WORK/victim"
ln -s "$WORK/victim" "$RUN/config.000"
start_program "PROMPT='\$P\$G'" 'TEMP=C:\\TEMP'
wait_for_text 'm a k e  y o u r' || fail "no menu"
keys F2
wait_for_text 'Current Environment Variables' 20 || fail "no environment screen"
wait_for_text 'Press a key to continue' 20 || fail "no key prompt"
screen | grep -q 'Prompt is set to\.*\$P\$G' || fail "PROMPT is not listed"
screen | grep -q 'C:\\windows\\system32' || fail "the search path is not in its grid"
screen | grep -qi 'Command.com Specification is.*C:\\windows\\system32\\cmd.exe' || fail "COMSPEC is not listed"
keys Enter
wait_for_text 'm a k e  y o u r' 20 || fail "not back at the menu"
[ -e "$RUN/config.000" ] && fail "the listing is left behind"
[ "$(cat "$WORK/victim")" = kept$'\r' ] || fail "the file the planted link led to was written"
keys F1
expect_status 0
pass
