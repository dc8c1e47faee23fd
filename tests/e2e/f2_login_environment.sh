#!/usr/bin/env bash
# F2 on the environment of an ordinary login: dozens of variables, some thousands of
# characters long and full of ";", ":", "=", commas and quotes. The viewer shows it, waits for
# a key and hands back a working menu.
source "$(dirname "$0")/lib.sh"
use_demo
cat > "$WORK/login.sh" <<'SCRIPT'
colours="rs=0:di=01;34:ln=01;36:mh=00:pi=40;33:so=01;35:do=01;35:bd=40;33;01:"
for i in $(seq 1 300); do colours+="*.e$i=01;3$((i % 8)):"; done
export LS_COLORS="$colours"
export LESSOPEN='| /usr/bin/lesspipe %s' LESSCLOSE='/usr/bin/lesspipe %s %s'
export PROMPT_COMMAND='history -a; printf "\033]0;%s\007" "$PWD"'
export DBUS_SESSION_BUS_ADDRESS='unix:path=/run/user/1000/bus,guid=0123456789abcdef'
export PATH="/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:$HOME/.local/bin"
export INCLUDE="$(printf 'D:\\inc%d;' $(seq 1 400))"
export QUOTED='"a, b", "c"'
for i in $(seq 1 40); do export "XDG_VAR_$i=/run/user/1000/$(printf 'v%.0s' $(seq 1 $((i * 25))))"; done
exec "$@"
SCRIPT
start_program bash "$WORK/login.sh"
wait_for_text 'm a k e  y o u r' || fail "no menu"
keys F2
wait_for_text 'Press a key to continue' || fail "the environment is not shown"
keys Space
wait_for_text 'm a k e  y o u r' || fail "no menu after the key"
for f in config.000 chartemp.000; do
    [ ! -e "$RUN/$f" ] || fail "$f is left behind"
done
# The menu still works: F2 once more, then quit.
keys F2
wait_for_text 'Press a key to continue' || fail "the environment is not shown a second time"
keys Space
wait_for_text 'm a k e  y o u r' || fail "no menu after the second showing"
keys F1
expect_status 0
pass
