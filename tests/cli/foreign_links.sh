#!/usr/bin/env bash
# Root runs --apply, --list and --current in directories an ordinary user (nobody) owns, where
# that user has planted symbolic links at the names the program opens. Each link is refused
# before anything is read or written through it, and standard error names the file and says
# why; nothing outside the user's directories is written, created or copied where they can
# read it.
source "$(dirname "$0")/lib.sh"
if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null; then
    echo "SKIP [$CASE]: needs root and setpriv: the links must belong to another user"
    exit 77
fi
use_demo
OUTSIDE="$WORK/outside"
mkdir "$OUTSIDE"
chmod 0700 "$OUTSIDE"
printf 'precious\r\n' >"$OUTSIDE/victim"
printf 'ROOT ONLY SECRET\r\n' >"$OUTSIDE/secret"
chmod 0600 "$OUTSIDE/secret"
chmod 0711 "$WORK"
chown -R nobody:nogroup "$RUN" "$DRIVE_C"

as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }

# name in $RUN or $DRIVE_C | what the link points to | program arguments | expected stderr
cases=(
    "$DRIVE_C/config.sys|$OUTSIDE/victim|--apply 1|c:\\config.sys: a link owned by another user is not followed"
    "$DRIVE_C/autoexec.bat|$OUTSIDE/new|--apply 1|c:\\autoexec.bat: a link owned by another user is not followed"
    "$RUN/syscfg.002|$OUTSIDE/secret|--apply 2|syscfg.002: a link owned by another user is not followed"
    "$RUN/bootmenu.da\$|$OUTSIDE/victim|--list|bootmenu.da\$: a link owned by another user is not followed"
    "$DRIVE_C/config.sys|$OUTSIDE/secret|--current|c:\\config.sys: a link owned by another user is not followed"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name target args message <<<"$entry"
    saved="$WORK/saved"
    rm -rf "$saved"
    mv "$name" "$saved"
    as_nobody ln -s "$target" "$name" || fail "nobody cannot plant $name"
    # shellcheck disable=SC2086
    run -- $args
    expect_status 1
    [ "$(head -n 1 "$WORK/err")" = "bootmenu: $message" ] ||
        fail "$args: standard error: expected [bootmenu: $message] first: $(cat "$WORK/err")"
    if [[ $args == --apply* ]]; then
        grep -q "; drive C was not changed\$" "$WORK/err" || fail "$args: no outcome: $(cat "$WORK/err")"
    fi
    [ "$(cat "$OUTSIDE/victim")" = "$(printf 'precious\r')" ] || fail "$args wrote through $name"
    [ "$(ls "$OUTSIDE")" = "$(printf 'secret\nvictim')" ] || fail "$args created a file outside"
    [ -L "$name" ] || fail "$args replaced the link $name"
    if grep -rqs "ROOT ONLY SECRET" "$RUN" "$DRIVE_C"; then
        fail "$args copied the secret where nobody can read it"
    fi
    rm "$name"
    mv "$saved" "$name"
done
pass
