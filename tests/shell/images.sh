# Disk images for the cases that put drive C in an image, on a card or in a virtual disk: a
# floppy or a superfloppy (a FAT file system without a partition table), a hard disk with a
# partition table and FAT partitions, and a virtual disk holding a raw image. The functions
# return non-zero when a tool fails; the case says what failed.

# mtools without its configuration files and without its geometry checks.
image_tool() { env MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null "$@"; }

# A 1.44 MB floppy image.
image_floppy() { image_tool mformat -C -f 1440 -i "$1" ::; }

# A FAT file system over the whole of a file of the given size (truncate's units).
image_superfloppy() { truncate -s "$2" "$1" && image_tool mformat -i "$1" ::; }

# A hard-disk image of the given size with a DOS partition table of the given sfdisk lines
# (separated by \n); no partition is formatted.
image_partitioned() {
    truncate -s "$2" "$1" && printf 'label: dos\n%b\n' "$3" | sfdisk -q "$1"
}

# Start sector, sectors and type (6 or c) of each FAT partition of a hard-disk image, a line each.
image_fat_partitions() {
    sfdisk -q -l -o Start,Sectors,Id "$1" 2>/dev/null | tail -n +2 | sed 's/^ *//' |
        while read -r start size type; do
            case $type in 6 | c) echo "$start $size $type" ;; esac
        done
}

# Formats the partition of a hard-disk image at a start sector, of a number of sectors: FAT32
# where the type is c, FAT12 or FAT16 (by its size) otherwise.
image_format_partition() {  # image, start, sectors[, type]
    local flag=
    [ "${4:-6}" = c ] && flag=-F
    image_tool mformat $flag -i "$1@@$(($2 * 512))" -T "$3" -h 16 -s 63 -H "$2" ::
}

# A hard-disk image of the given size and sfdisk lines with each FAT partition formatted.
image_hard_disk() {  # image, size, sfdisk lines
    local start size type
    image_partitioned "$@" || return 1
    while read -r start size type; do
        image_format_partition "$1" "$start" "$size" "$type" || return 1
    done < <(image_fat_partitions "$1")
}

# A virtual disk of a format (vdi, vmdk, vpc, qcow2) and qemu-img creation options, made by
# qemu-img create and given the contents of a raw image by a conversion.
image_virtual_disk() {  # raw image, disk, format[, options]
    local size
    size=$(stat -c %s "$1") || return 1
    rm -f "$2"
    qemu-img create -q -f "$3" ${4:+-o "$4"} "$2" "$size" &&
        qemu-img convert -n -f raw -O "$3" "$1" "$2"
}
