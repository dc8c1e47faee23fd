#!/usr/bin/env bash
# A disk image the user may not write: F10 ends with status 1 and the image is unchanged.
# Run as an unprivileged user, since root may write any file.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_image.sh"
use_demo
make_image
cp "$IMAGE" "$WORK/before.img"
chmod 0444 "$IMAGE"
chmod 0755 "$WORK" "$RUN"
as_user=""
if [ "$(id -u)" -eq 0 ]; then
    as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
fi
start_program "BOOTMENU_DRIVE_C='$IMAGE' $as_user"
wait_for_text 'm a k e  y o u r' || fail "no menu"
keys F10
expect_status 1
screen | grep -q 'Reconfiguring Standard DOS 6 set-up Config.sys' || fail "progress lines"
cmp -s "$IMAGE" "$WORK/before.img" || fail "the image changed"
expect_clean_image
pass
