#!/usr/bin/env bash
# A slot file holding every byte a batch line can carry to a file, lines ended by CR LF and by LF
# alone, and a final Ctrl-Z: switched in by --apply, DOSBox runs every line before the Ctrl-Z and
# the bytes arrive unchanged.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_dos.sh"
use_demo
# Tab, printable ASCII and every code from 128 to 255, less the characters the command line gives
# a meaning to (redirection, pipe, variables) and the double quote, which would open a quoted text.
payload_bytes() {
    local b
    for b in 9 $(seq 32 126) $(seq 128 255); do
        case $b in 34 | 37 | 60 | 62 | 124) continue ;; esac
        printf "\\$(printf %o "$b")"
    done
}
payload_bytes >"$WORK/bytes"
{
    printf '@echo off\r\n'
    printf 'echo '; cat "$WORK/bytes"; printf '> BYTES.TXT\r\n'
    printf 'echo LF ALONE> LF.TXT\n'
    printf 'echo LAST LINE> LAST.TXT\r\n'
    printf '\032'
} >"$RUN/sysexec.003"

status=0
(cd "$RUN" && env "${DOS_ENV[@]}" BOOTMENU_DRIVE_C="$DRIVE_C" BOOTMENU_RESTART="$DOS_RESTART" \
    "$BIN" --apply 3 </dev/null >"$WORK/out" 2>&1) || status=$?
[ "$status" = 0 ] || fail "status $status: $(cat "$WORK/out")"
cmp "$RUN/sysexec.003" "$DRIVE_C/autoexec.bat" || fail "autoexec.bat is not sysexec.003"
[ -f "$DRIVE_C/BYTES.TXT" ] || fail "the line with every byte did not run"
head -c -2 "$DRIVE_C/BYTES.TXT" | cmp - "$WORK/bytes" || fail "the bytes did not arrive unchanged"
[ "$(tr -d '\r' <"$DRIVE_C/LF.TXT")" = "LF ALONE" ] || fail "the line ended by LF alone did not run"
[ "$(tr -d '\r' <"$DRIVE_C/LAST.TXT")" = "LAST LINE" ] || fail "the last line before the Ctrl-Z did not run"
pass
