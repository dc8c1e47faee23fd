# Steps shared by the cases where DOSBox runs what bootmenu switched: DOSBox headless, ended once
# AUTOEXEC.BAT has run, with its settings kept in the case's scratch folder.
DOS_ENV=(HOME="$WORK" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy BOOTMENU_DOSBOX_EXIT=1)
DOS_RESTART="$ROOT/examples/dosbox-restart"

# A slot's batch file whose only lasting effect is a mark in the current drive's root.
write_marking_batch() {
    printf '@echo off\r\necho BOOTED SLOT %s> MARKER.TXT\r\n' "$2" >"$1"
}

source "$ROOT/tests/shell/images.sh"
# A 1.44 MB floppy image, and a 32 MB hard-disk image with one FAT16 partition at sector 63.
make_floppy() { image_floppy "$1"; }
make_hard_disk() { image_hard_disk "$1" 32M 'start=63, type=06, bootable'; }
