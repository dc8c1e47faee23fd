# The two ways a virtual disk is written, for the cases that switch one: "in-place" through
# qemu-storage-daemon's FUSE export, where /dev/fuse and the daemon can be had here, and
# "anew" through a raw copy, forced by a PATH in which the daemon is missing.

# The ways this machine can try: anew always, in place when an export can be mounted.
virtual_disk_ways() {
    WAYS=(anew)
    if [ -c /dev/fuse ] && command -v qemu-storage-daemon >/dev/null &&
        { [ -w /dev/fuse ] || command -v fusermount3 >/dev/null; }; then
        WAYS=(in-place anew)
    else
        echo "note: no FUSE export can be had here (/dev/fuse, qemu-storage-daemon); only the" \
            "raw-copy way is tried"
    fi
}

# The PATH of a way: /usr/bin and /bin, or the same without qemu-storage-daemon.
path_of_way() {
    if [ "$1" = in-place ]; then
        echo /usr/bin:/bin
        return
    fi
    if [ ! -d "$WORK/no-export" ]; then
        mkdir "$WORK/no-export"
        for tool in /usr/bin/* /bin/*; do
            case ${tool##*/} in qemu-storage-daemon) continue ;; esac
            [ -e "$WORK/no-export/${tool##*/}" ] || ln -s "$tool" "$WORK/no-export/${tool##*/}"
        done
    fi
    echo "$WORK/no-export"
}

# What identifies the disk $1 of format $2 to its hypervisor, as hex or text.
identity_of() {
    case $2 in
        vdi) od -An -tx1 -j $((0x188)) -N 32 "$1" | tr -d ' \n' ;;
        vpc) od -An -tx1 -j 68 -N 16 "$1" | tr -d ' \n' ;;
        vmdk) dd if="$1" bs=512 skip=1 count=20 status=none | tr -d '\0' | grep -E '^ddb\.(uuid|comment)' ;;
    esac
}

# Gives a monolithic or stream-optimised VMDK made by qemu-img the lines a VMware product
# writes and qemu-img does not: its UUID and a comment, after the descriptor's last line.
add_vmdk_identity() {
    local at
    at=$(dd if="$1" bs=512 skip=1 count=20 status=none | tr -d '\0' | wc -c)
    printf 'ddb.uuid.image = "6f1b2c3d-0a1b-4c5d-8e9f-101112131415"\nddb.comment = "DOS 6.22 for the tests"\n' |
        dd of="$1" bs=1 seek=$((512 + at)) conv=notrunc status=none
}

# qemu's counts of a QCOW2: its compressed clusters.
compressed_clusters() {
    qemu-img check -U --output=json "$1" | sed -n 's/.*"compressed-clusters": *\([0-9]*\).*/\1/p'
}
