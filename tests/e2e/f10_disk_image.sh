#!/usr/bin/env bash
# Drive C as a partitioned disk image: F10 writes the slot's files into it byte for byte,
# and F1 then reports the image's config.sys.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_image.sh"
use_demo
make_image
start_program "BOOTMENU_DRIVE_C='$IMAGE'"
wait_for_text 'm a k e  y o u r' || fail "no menu"
keys Down
sleep 0.3
keys F10
expect_status 0
expect_in_image AUTOEXEC.BAT "$RUN/sysexec.002"
expect_in_image CONFIG.SYS "$RUN/syscfg.002"
expect_in_image KEEP.TXT "$WORK/keep.txt"
expect_clean_image

expect_f1_reports "$IMAGE" "$RUN/syscfg.002" image
expect_sane_terminal
pass
