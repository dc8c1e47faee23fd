#include "cli/usage.hpp"

namespace cli {

std::string_view usageText() {
    return R"(Usage: bootmenu [-C DIR] [--drive-c PATH] [--printer PATH] [--restart PROGRAM]
       bootmenu [-C DIR] [--drive-c PATH] --list | --current | --apply N
       bootmenu --help | --version

With no action, shows the full-screen menu of the twenty configurations.

Actions (no terminal needed):
      --list             list the twenty slots; '*' marks the one now on drive C
      --current          show the first field of c:\config.sys
      --apply N          apply slot N (1 to 20) as F10 does, then start the restart
                         program if one is set
  -h, --help             show this help and exit
  -V, --version          show the version and exit

Options:
  -C DIR                 work in DIR, where bootmenu.da$ and the slot files are
      --drive-c PATH     the directory or FAT disk image that is drive C; IMAGE:N
                         chooses partition N (overrides BOOTMENU_DRIVE_C)
      --printer PATH     the printer device or file (overrides BOOTMENU_LPT1)
      --restart PROGRAM  the program started after F10 or --apply, with the slot
                         number as its argument (overrides BOOTMENU_RESTART;
                         an empty PROGRAM starts none)

Environment:
  BOOTMENU_DRIVE_C   drive C: a directory or a FAT disk image (default: the
                     working directory)
  BOOTMENU_LPT1      the first printer (default: /dev/lp0)
  BOOTMENU_RESTART   the restart program (default: none; the program just ends)

Exit status:
  0  success
  1  a failure: a file that cannot be read or written, a slot with no files,
     a restart program that cannot be started
  2  a usage error, or no terminal for the menu
)";
}

std::string versionLine() {
    return std::string("bootmenu ") + BOOTMENU_VERSION;
}

}  // namespace cli
