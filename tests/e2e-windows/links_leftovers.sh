#!/usr/bin/env bash
# Links and leftovers on drive C under Wine, where a POSIX link shows as a plain file: --apply
# writes drive C's start-up files through links to files elsewhere and keeps the links, and so
# do --save with a slot file and --describe with the menu file; a killed run's staged files go at the next switch, a
# user's own file of the old lock's name stays, and a file of the lock's name that holds
# something is refused, not deleted.
source "$(dirname "$0")/lib.sh"
trap 'e2e_cleanup; rm -f "$DRIVE_C"/.bootmenu~* "$DRIVE_C/bootmenu.lck"' EXIT
use_demo
cd "$RUN" || exit 1
mkdir "$WORK/elsewhere"
mv "$DRIVE_C/config.sys" "$WORK/elsewhere/config.sys"
ln -s "$WORK/elsewhere/config.sys" "$DRIVE_C/config.sys"
printf 'a leftover\r\n' >"$DRIVE_C/.bootmenu~autoexec.bat.k1ll3d"
printf 'the user'"'"'s\r\n' >"$DRIVE_C/bootmenu.lck"
wine "$BIN" --apply 13 </dev/null >"$WORK/out" 2>&1 || fail "--apply 13: $(cat "$WORK/out")"
[ -L "$DRIVE_C/config.sys" ] || fail "config.sys is no longer a link"
cmp syscfg.013 "$WORK/elsewhere/config.sys" || fail "the link's target is not syscfg.013"
cmp sysexec.013 "$DRIVE_C/autoexec.bat" || fail "autoexec.bat is not sysexec.013"
[ ! -e "$DRIVE_C/.bootmenu~autoexec.bat.k1ll3d" ] || fail "the leftover staged file stayed"
[ "$(cat "$DRIVE_C/bootmenu.lck")" = "the user's"$'\r' ] || fail "the user's bootmenu.lck changed"
rm "$DRIVE_C/bootmenu.lck"
left=$(cd "$DRIVE_C" && ls -A | grep -i -e bootmenu -e '^\.' || true)
[ -z "$left" ] || fail "drive C holds the program's files after the switch: $left"

# A slot file that is a link: --save writes drive C's file where it leads, and the link stays.
mv syscfg.004 "$WORK/elsewhere/syscfg.004"
ln -s "$WORK/elsewhere/syscfg.004" syscfg.004
wine "$BIN" --save 4 --force </dev/null >"$WORK/out" 2>&1 || fail "--save 4: $(cat "$WORK/out")"
[ -L syscfg.004 ] || fail "syscfg.004 is no longer a link"
cmp syscfg.013 "$WORK/elsewhere/syscfg.004" || fail "the slot file's target is not drive C's config.sys"

# The menu file, a link too: the description (accented, as typed) is written through it.
mv 'bootmenu.da$' "$WORK/elsewhere/menu"
ln -s "$WORK/elsewhere/menu" 'bootmenu.da$'
wine "$BIN" --describe 5 "Café au lait" </dev/null >"$WORK/out" 2>&1 ||
    fail "--describe: $(cat "$WORK/out")"
[ -L 'bootmenu.da$' ] || fail "the menu file is no longer a link"
wine "$BIN" --list </dev/null | tr -d '\r' >"$WORK/list" || fail "--list failed"
grep -q "^ *5 *Café au lait\$" "$WORK/list" || fail "--list: $(sed -n 5p "$WORK/list" | od -c)"
# A character code page 437 has no glyph for is named as typed.
for refused in "Жук:Ж:U+0416" "就:就:U+5C31" "ok 😀:😀:U+1F600"; do
    IFS=: read -r typed char code <<<"$refused"
    wine "$BIN" --describe 5 "$typed" </dev/null >"$WORK/out" 2>&1
    [ $? = 2 ] || fail "--describe $typed was not refused: $(cat "$WORK/out")"
    grep -q "'$char' ($code) has no code page 437 character" "$WORK/out" ||
        fail "--describe $typed: $(cat "$WORK/out")"
done

# A file of the lock's name that holds something is the user's: refused, and kept.
printf 'notes\r\n' >"$DRIVE_C/.bootmenu~lock"
wine "$BIN" --apply 2 </dev/null >"$WORK/out" 2>&1 && fail "--apply 2 went on past a user's file"
grep -q "is not the program's lock" "$WORK/out" || fail "--apply 2: $(cat "$WORK/out")"
[ "$(cat "$DRIVE_C/.bootmenu~lock")" = notes$'\r' ] || fail "the user's .bootmenu~lock changed"
cmp syscfg.013 "$WORK/elsewhere/config.sys" || fail "config.sys changed though the switch was refused"
rm "$DRIVE_C/.bootmenu~lock"
exit 0
