#include "cli/usage.hpp"

namespace cli {

namespace {

constexpr std::string_view kHead{
    R"(Usage: bootmenu [-C DIR] [--drive-c PATH] [--printer PATH] [--restart PROGRAM]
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
)"};
constexpr std::string_view kAfterDriveC{
    R"(      --printer PATH     the printer device or file (overrides BOOTMENU_LPT1)
      --restart PROGRAM  the program started after F10 or --apply, with the slot
                         number as its argument (overrides BOOTMENU_RESTART;
                         an empty PROGRAM starts none)

Environment:
)"};
constexpr std::string_view kAfterDefaults{
    R"(  BOOTMENU_RESTART   the restart program (default: none; the program just ends)

Exit status:
  0  success
  1  a failure: a file that cannot be read or written, a slot with no files,
     a restart program that cannot be started
  2  a usage error, or no terminal for the menu
)"};

// Drive C and the printer differ by platform: Windows takes a folder alone as drive C (no
// disk images) and has its own defaults.
#ifdef _WIN32
constexpr std::string_view kDriveC{
    "      --drive-c PATH     the folder that is drive C (overrides BOOTMENU_DRIVE_C)\n"};
constexpr std::string_view kDefaults{
    "  BOOTMENU_DRIVE_C   drive C: a folder (default: C:\\)\n"
    "  BOOTMENU_LPT1      the first printer: a device such as LPT2, or a file\n"
    "                     (default: LPT1)\n"};
#else
constexpr std::string_view kDriveC{
    "      --drive-c PATH     the directory or FAT disk image that is drive C; IMAGE:N\n"
    "                         chooses partition N (overrides BOOTMENU_DRIVE_C)\n"};
constexpr std::string_view kDefaults{
    "  BOOTMENU_DRIVE_C   drive C: a directory or a FAT disk image (default: the\n"
    "                     working directory)\n"
    "  BOOTMENU_LPT1      the first printer (default: /dev/lp0)\n"};
#endif

}  // namespace

std::string_view usageText() {
    static const std::string text = std::string(kHead) + std::string(kDriveC) +
                                    std::string(kAfterDriveC) + std::string(kDefaults) +
                                    std::string(kAfterDefaults);
    return text;
}

std::string versionLine() {
    return std::string("bootmenu ") + BOOTMENU_VERSION;
}

}  // namespace cli
