#!/usr/bin/env bash
# Down, Down, Right and F10 apply slot 13: drive C gets its files byte for byte.
source "$(dirname "$0")/lib.sh"
use_demo
# Slot 13's description is empty: the progress lines show only their fixed texts.
sed -i '13s/.*/\r/' "$RUN/bootmenu.da\$"
apply_from_menu 13 Down Down Right
cmp "$RUN/sysexec.013" "$DRIVE_C/autoexec.bat" || fail "autoexec.bat is not sysexec.013"
cmp "$RUN/syscfg.013" "$DRIVE_C/config.sys" || fail "config.sys is not syscfg.013"
expect_row 12 "$(printf '%27s' '') Configuring system for"
expect_row 14 "$(printf '%25s' '')Reconfiguring  Autoexec.bat"
expect_row 16 "$(printf '%27s' '')Reconfiguring  Config.sys"
expect_row 17 '$'
[ "$(fg_row 12 | cut -c29)" = a ] || fail "heading colour"
[ "$(fg_row 14 | cut -c26)" = e ] || fail "progress colour"
expect_sane_terminal
pass
