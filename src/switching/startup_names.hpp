#pragma once
// Which start-up files the DOS on drive C reads: its kernel looks for a configuration file of
// its own name before c:\config.sys (c:\fdconfig.sys, then c:\dconfig.sys), and its shell runs
// the batch file that the configuration's SHELL= line names with /P=FILE, else
// c:\autoexec.bat. BOOTMENU_CONFIG_FILE and BOOTMENU_BATCH_FILE name them by hand.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"

namespace switching {

struct StartupNames {
    std::string batch = "c:\\autoexec.bat";  // DOS names, in lower case
    std::string config = "c:\\config.sys";
    // How the choice was made where it was not plain: "c:\fdconfig.sys names
    // c:\fdauto.bat and c:\autoexec.bat for its shell: c:\autoexec.bat taken".
    std::vector<std::string> notes;
};

// The batch file a configuration's shell runs, as a DOS name on drive C; nullopt when no
// SHELL= line names one with /P (the shell then runs c:\autoexec.bat). configName
// is the configuration's own name, for the notes. Of several SHELL= or SHELLHIGH= lines
// (behind menu prefixes such as "34?" or "!"), the last one for the menu's default choice
// counts, else the last one.
std::optional<std::string> shellBatchFile(std::string_view configText, std::string_view configName,
                                          std::vector<std::string>& notes);

// The start-up files drive C's DOS reads now. The notes are added to the console's notes
// (once each).
StartupNames startupNames(console::Console& con);

// The start-up files a switch to a slot writes: the configuration file drive C's DOS reads,
// and the batch file the slot's configuration file (slotConfig, a DOS name) has its shell
// run; where the slot has no configuration file, the one on drive C stays and says it.
StartupNames startupNamesForSlot(console::Console& con, const std::string& slotConfig);

// The DOS name as given with "c:\" before a bare name and in lower case, or an empty string
// when it is no file name on drive C ("CONFIG.SYS", "c:\dos\auto.bat" are; "d:\x.bat" is not).
std::string driveCName(std::string_view name);

}  // namespace switching
