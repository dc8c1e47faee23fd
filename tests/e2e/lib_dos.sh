# Steps shared by the cases where DOSBox runs what bootmenu switched: DOSBox headless, ended once
# AUTOEXEC.BAT has run, with its settings kept in the case's scratch folder.
DOS_ENV=(HOME="$WORK" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy BOOTMENU_DOSBOX_EXIT=1)
DOS_RESTART="$ROOT/examples/dosbox-restart"

# A slot's batch file whose only lasting effect is a mark in the current drive's root.
write_marking_batch() {
    printf '@echo off\r\necho BOOTED SLOT %s> MARKER.TXT\r\n' "$2" >"$1"
}

mtools_env=(env MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null)
# A 1.44 MB floppy image, and a 32 MB hard-disk image with one FAT16 partition at sector 63.
make_floppy() { "${mtools_env[@]}" mformat -C -f 1440 -i "$1" ::; }
make_hard_disk() {
    truncate -s 32M "$1"
    echo 'start=63, type=06, bootable' | sfdisk -q "$1"
    "${mtools_env[@]}" mformat -i "$1@@32256" -T $((65536 - 63)) -h 16 -s 63 -H 63 ::
}
