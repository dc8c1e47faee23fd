# The disk image of the end-to-end and command-line cases: a 32 MB hard disk whose second,
# active partition holds a FAT file system with the demo's start-up files and one other file.
source "$ROOT/tests/shell/images.sh"
export MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null
IMAGE="$WORK/hd.img"
PART_START=18432
PART_SECTORS=47104
IMAGE_AT="$IMAGE@@$((PART_START * 512))"

make_image() {
    image_partitioned "$IMAGE" 32M "start=2048, size=16384, type=6\nstart=$PART_START, type=6, bootable" ||
        fail "sfdisk"
    image_format_partition "$IMAGE" "$PART_START" "$PART_SECTORS" || fail "mformat"
    mcopy -i "$IMAGE_AT" "$DRIVE_C/autoexec.bat" ::/AUTOEXEC.BAT || fail "mcopy"
    mcopy -i "$IMAGE_AT" "$DRIVE_C/config.sys" ::/CONFIG.SYS || fail "mcopy"
    printf 'kept\r\n' > "$WORK/keep.txt"
    mcopy -i "$IMAGE_AT" "$WORK/keep.txt" ::/KEEP.TXT || fail "mcopy"
}

# Compares a file of the image with a file of the host, byte for byte.
expect_in_image() {
    mtype -i "$IMAGE_AT" "::/$1" | cmp -s - "$2" || fail "::/$1 in the image is not $2"
}

# fsck.fat -n on the partition: it must find nothing.
expect_clean_image() {
    dd status=none bs=512 if="$IMAGE" of="$WORK/part.img" skip="$PART_START" count="$PART_SECTORS"
    fsck.fat -n "$WORK/part.img" >"$WORK/fsck.out" 2>&1 || fail "fsck.fat: $(cat "$WORK/fsck.out")"
    # The pair no slot held is kept as AUTOEXEC.BAK and CONFIG.BAK before a switch.
    [ "$(mdir -b -a -i "$IMAGE_AT" ::/ | grep -v '\.BAK$' | sort | tr '\n' ' ')" = \
        "::/AUTOEXEC.BAT ::/CONFIG.SYS ::/KEEP.TXT " ] ||
        fail "other names in the image: $(mdir -b -a -i "$IMAGE_AT" ::/ | tr '\n' ' ')"
}

# End-to-end: runs the program again with drive C in the given image or disk, and expects F1 to
# report the first line of the given config.sys (up to its first comma) as the current one.
expect_f1_reports() {  # drive C, config.sys, what drive C is (image, disk)
    local want
    run_program "BOOTMENU_DRIVE_C='$1'"
    wait_for_text 'm a k e  y o u r' || fail "no menu the second time"
    keys F1
    expect_status 0
    want=$(head -n 1 "$2" | tr -d '\r' | cut -d, -f1 | sed 's/ *$//')
    row 14 | grep -qF "$want" || fail "F1 does not show the $3's config.sys: [$(row 14)] wanted [$want]"
}
