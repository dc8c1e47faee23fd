#pragma once
// The command line: what the user asked for, read before anything else is opened.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

enum class Action : unsigned char {
    Menu,
    Help,
    Version,
    List,
    Current,
    Active,
    Apply,
    Save,
    Describe,
    Show,
    Diff,
};

enum class ListForm : unsigned char { Text, Tsv };

struct Options {
    Action action = Action::Menu;
    int slot = 0;                           // for Apply, Save, Describe, Show, Diff: 1..20
    bool force = false;                     // --force: --save may replace a slot's files,
                                            // --describe store a text wider than the menu shows
    bool quiet = false;                     // -q: nothing on standard output, the status alone
    ListForm listForm = ListForm::Text;     // --list=FORM
    std::string description;                // for Describe, as typed (the locale's charset)
    std::vector<std::string> directories;   // -C, each relative to the one before
    std::optional<std::string> driveC;      // --drive-c
    std::optional<std::string> printer;     // --printer
    std::optional<std::string> restart;     // --restart; empty: no restart program
    bool once = false;                      // --once: --apply, the restart program, and back
    std::optional<std::string> select;      // --select: active or first
    std::optional<std::string> configFile;  // --config-file: the DOS's configuration file
    std::optional<std::string> batchFile;   // --batch-file: the batch file its shell runs
};

// Either the options or, for a usage error, the reason (without the program's name).
struct Parsed {
    Options options;
    std::string error;
    bool ok() const { return error.empty(); }
};

// args: the arguments after the program's name. --help and --version are answered whatever
// follows them; otherwise the first usage error is the answer.
Parsed parseOptions(std::span<const std::string_view> args);

}  // namespace cli
