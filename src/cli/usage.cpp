#include "cli/usage.hpp"

#include "platform/process.hpp"

namespace cli {

namespace {

constexpr std::string_view kHead{
    R"(Usage: bootmenu [OPTION]...                    the full-screen menu
       bootmenu [OPTION]... --apply N [--once]  apply slot N, then restart
       bootmenu [OPTION]... --list[=tsv] | --active | --current
       bootmenu [OPTION]... --save N [--force] | --describe N TEXT [--force]
       bootmenu [OPTION]... --show N | --diff N
       bootmenu --help | --version

With no action, shows the full-screen menu of the twenty configurations.
Long options may be shortened to any unambiguous prefix; "--" ends the options.

Actions (no terminal needed):
      --list[=FORM]      the twenty slots; '*' marks the one now on drive C.
                         FORM tsv: slot, state (active, saved, partial, empty)
                         and description, tab-separated
      --active           the number of the slot now on drive C (status 1: none)
      --current          the first field of c:\config.sys
      --apply N          apply slot N (1 to 20) as F10 does, then start the
                         restart program if one is set
      --once             with --apply: run the restart program, wait for it
                         to end, then switch drive C back to the pair it had
      --save N           save drive C's two start-up files as slot N; with
                         --force, over files the slot has already
      --describe N TEXT  set slot N's description in the menu file (made if
                         missing); one wider than the menu shows (35
                         characters, 31 for slots 11 to 20) with --force
      --show N           show slot N's two files
      --diff N           what applying slot N would change on drive C
                         (status 1: it would change it, 0: it would not)
  -q, --quiet            nothing on standard output: the status alone
  -h, --help             show this help and exit
  -V, --version          show the version and exit

Options:
  -C DIR                 work in DIR, where bootmenu.da$ and the slot files
                         are; each -C is relative to the one before
)"};
constexpr std::string_view kAfterDriveC{
    R"(      --printer PATH     the printer device or file (overrides BOOTMENU_LPT1)
      --restart PROGRAM  the program started after F10 or --apply, with the
                         slot number as its argument (overrides
                         BOOTMENU_RESTART; an empty PROGRAM starts none; a
                         relative one is found from the directory of -C)
      --select WHICH     the slot the menu opens on: first (slot 1) or
                         active, the one in force (overrides BOOTMENU_SELECT)
      --config-file NAME the configuration file drive C's DOS reads, such as
                         FDCONFIG.SYS (overrides BOOTMENU_CONFIG_FILE; by
                         default FDCONFIG.SYS, then DCONFIG.SYS where drive C
                         has one, else CONFIG.SYS)
      --batch-file NAME  the batch file its shell runs (overrides
                         BOOTMENU_BATCH_FILE; by default the /P= file of its
                         SHELL= line, else AUTOEXEC.BAT)

A switch first copies start-up files that no slot holds to c:\autoexec.bak and
c:\config.bak.

Environment:
)"};
constexpr std::string_view kAfterDefaults{
    R"(  BOOTMENU_RESTART   the restart program (default: none; the program just ends)

Exit status:
  0  success
  1  a failure: a file that cannot be read or written, a drive C that is
     none, a slot with no files, output that cannot be written, no slot in
     force for --active; for --diff, a slot that would change drive C
  2  a usage error (two actions or one twice, a partition number outside 1
     to 4), a description the menu file cannot hold or the menu does not
     show, or no usable terminal for the menu
  otherwise, after a switch, the restart program's own exit status

See bootmenu(1) for the keys, the files and the details.
)"};

}  // namespace

std::string_view usageText() {
    static const std::string text =
        std::string(kHead) + std::string(platform::usageDriveC()) + std::string(kAfterDriveC) +
        std::string(platform::usageDefaults()) + std::string(kAfterDefaults);
    return text;
}

// BOOTMENU_VERSION must be text that can be appended to a string, not a bare number. The result
// has no line end, unlike the help text.
std::string versionLine() {
    return std::string("bootmenu ") + BOOTMENU_VERSION;
}

}  // namespace cli
