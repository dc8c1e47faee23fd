// bootmenu: a full-screen menu of twenty boot configurations, and the same actions from the
// command line.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/commands.hpp"
#include "cli/failure_word.hpp"
#include "cli/guarded.hpp"
#include "cli/last_resort.hpp"
#include "cli/once.hpp"
#include "cli/options.hpp"
#include "cli/usage.hpp"
#include "console/failure.hpp"
#include "menu/program.hpp"
#include "platform/entry.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"
#include "platform/user_notes.hpp"

namespace {

constexpr int kUsageError = 2;

// A line of the program's own on standard error, already in the locale's character set:
// host file names stand in it as the system gives them.
void printLocaleLine(const std::string& line) {
    platform::writeOutput(stderr, "bootmenu: " + cli::visibleControls(line) + "\n");
}

// A line in code page 437 (DOS names, messages, a DOS file's text) on standard error.
void printLine(const std::string& line) {
    printLocaleLine(platform::localeText(line));
}

// The same for a message that begins with a name the user gave (an argument, a variable).
void printLineAboutArgument(const std::string& name, const std::string& line) {
    printLocaleLine(platform::argumentText(name) + platform::localeText(line));
}

// What the platform found out about a failure (a program holding the disk image, a tool
// missing): text of the machine, in its own character set already.
void printUserNotes() {
    for (const std::string& line : platform::takeNotesForUser()) {
        printLocaleLine(line);
    }
}

// Standard output must have taken everything: a full disk is a failure. A reader that has
// gone away (a pipe into head) wanted no more, and needs no message.
int finishOutput(int status) {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        int err = errno != 0 ? errno : platform::outputErrno();
        err = err != 0 ? err : EIO;
        if (!platform::outputReaderGone(err)) {
            std::fprintf(stderr, "bootmenu: standard output: %s\n", std::strerror(err));
        }
        return 1;
    }
    return status;
}

// A line of code page 437 on standard output in the locale's character set; a long text is
// turned a piece at a time, so that it is never held twice.
void printLine(const cli::Line& line) {
    constexpr std::size_t kPiece = 64 * 1024;  // below malloc's threshold for a mapping of its own
    platform::writeOutput(stdout, platform::localeText(line.head));
    const std::string_view text = line.text;
    for (std::size_t pos = 0; pos < text.size(); pos += kPiece) {
        platform::writeOutput(stdout, platform::localeText(text.substr(pos, kPiece)));
    }
    platform::writeOutput(stdout, "\n");
}

// The options that stand for environment variables set them, so the platform and the
// restart program both see them.
void setVariables(const cli::Options& options) {
    if (options.driveC) {
        platform::setVariable("BOOTMENU_DRIVE_C", *options.driveC);
    }
    if (options.printer) {
        platform::setVariable("BOOTMENU_LPT1", *options.printer);
    }
    if (options.restart) {
        platform::setVariable("BOOTMENU_RESTART", *options.restart);
    }
    if (options.select) {
        platform::setVariable("BOOTMENU_SELECT", *options.select);
    }
    if (options.configFile) {
        platform::setVariable("BOOTMENU_CONFIG_FILE", *options.configFile);
    }
    if (options.batchFile) {
        platform::setVariable("BOOTMENU_BATCH_FILE", *options.batchFile);
    }
}

void waitingForDriveC() {
    printLine("drive C is being switched by another run; waiting up to 10 seconds");
}

// --apply N --once: the restart program runs as a child, and drive C goes back after it.
cli::Report applyOnce(console::Console& con, int slot) {
    const std::string program = platform::variable("BOOTMENU_RESTART");
    return cli::applySlotOnce(
        con, slot, waitingForDriveC, [&program, slot](cli::Report& applied, std::string& why) {
            // What the switch said comes before what the program says.
            for (const cli::Line& line : applied.out) {
                printLine(line);
            }
            for (const std::string& line : applied.errors) {
                printLine(line);
            }
            applied.out.clear();
            applied.errors.clear();
            std::fflush(stdout);
            const platform::ChildEnd end = platform::runRestartProgram(program, slot);
            if (!end.started) {
                why = "cannot start " + program + ": " + end.reason;
                return -1;
            }
            return end.status;
        });
}

bool changeDirectory(const std::string& dir) {
    std::error_code ec;
    std::filesystem::current_path(platform::argumentPath(dir), ec);
    if (!ec) {
        return true;
    }
    const platform::FileError error =
        ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory
            ? platform::FileError::PathNotFound
            : platform::fileErrorFrom(ec);
    printLineAboutArgument(dir, ": " + std::string(console::messageFor(error)));
    return false;
}

// After F10 or --apply: the user's restart program takes the process over.
int restart(int slot) {
    const std::string program = platform::variable("BOOTMENU_RESTART");
    if (program.empty() || slot == 0) {
        return 0;
    }
    std::fflush(stdout);
    const std::string reason = platform::startRestartProgram(program, slot);
    printLocaleLine("cannot start " + platform::argumentText(program) + ": " +
                    platform::localeText(reason));
    return 1;
}

// The description to set, in code page 437; a text the menu file cannot hold as typed is a
// usage error, found before any file is touched.
std::optional<std::string> descriptionOf(const cli::Options& options) {
    const platform::LocaleInput input = platform::cp437FromLocale(options.description);
    if (!input.error.empty()) {
        printLocaleLine("--describe: " + input.error);
        return std::nullopt;
    }
    std::string refusal = cli::describeRefusal(input.cp437);
    if (refusal.empty() && !options.force) {
        refusal = cli::describeWidthRefusal(options.slot, input.cp437);
    }
    if (!refusal.empty()) {
        printLine("--describe: " + refusal);
        return std::nullopt;
    }
    return input.cp437;
}

// The actions that read or change drive C: each first makes sure drive C is one. The menu's
// keys that reach drive C (F1, F10) name it when they fail (failureWord).
bool needsDriveC(cli::Action action) {
    return action != cli::Action::Describe && action != cli::Action::Show &&
           action != cli::Action::Menu;
}

int runWithoutTerminal(const cli::Options& options) {
    std::string description;
    if (options.action == cli::Action::Describe) {
        const std::optional<std::string> text = descriptionOf(options);
        if (!text) {
            return kUsageError;
        }
        description = *text;
    }
    const std::unique_ptr<platform::Platform> machine = platform::openPlatformWithoutTerminal();
    if (needsDriveC(options.action)) {
        bool usage = false;
        const std::string problem = cli::driveCProblem(machine->driveC(), &usage);
        if (!problem.empty()) {
            printLocaleLine(problem);
            printUserNotes();
            return usage ? kUsageError : 1;
        }
    }
    cli::Report report;
    {
        console::Console con(*machine);
        switch (options.action) {
            case cli::Action::List:
                report = cli::listSlots(con, options.listForm);
                break;
            case cli::Action::Current:
                report = cli::currentConfiguration(con);
                break;
            case cli::Action::Active:
                report = cli::activeSlot(con);
                break;
            case cli::Action::Save:
                report = cli::saveSlot(con, options.slot, options.force);
                break;
            case cli::Action::Describe:
                report = cli::describeSlot(con, options.slot, description);
                break;
            case cli::Action::Show:
                report = cli::showSlot(con, options.slot);
                break;
            case cli::Action::Diff:
                report = cli::diffSlot(con, options.slot);
                break;
            default:
                report = options.once ? applyOnce(con, options.slot)
                                      : cli::applySlot(con, options.slot, waitingForDriveC);
                break;
        }
        // The console's notes the report does not hold already (how the start-up files in
        // force were found, where it was not plain) come first.
        std::vector<std::string> notes;
        for (const std::string& note : con.notes) {
            const bool told = std::find(report.errors.begin(), report.errors.end(), note) !=
                                  report.errors.end() ||
                              (report.failure && report.failure->message == note);
            if (!told) {
                notes.push_back(note);
            }
        }
        report.errors.insert(report.errors.begin(), notes.begin(), notes.end());
    }
    if (!options.quiet) {
        for (const cli::Line& line : report.out) {
            printLine(line);
        }
    }
    for (const std::string& line : report.errors) {
        printLine(line);
    }
    if (report.failure) {
        std::error_code ec;
        printLocaleLine(cli::failureLine(*report.failure, std::filesystem::current_path(ec),
                                         machine->driveC()));
    }
    printUserNotes();
    int status = finishOutput(report.status);
    if (status == 0 && options.action == cli::Action::Apply && !options.once) {
        status = restart(machine->slotToRestart());
    }
    return status;
}

int runMenu() {
    std::string error;
    std::unique_ptr<platform::Platform> machine = platform::openPlatform(error);
    if (!machine) {
        printLine(error);
        return kUsageError;
    }
    std::optional<console::Failure> failure;
    std::vector<std::string> notes;
    const int status = menu::runProgram(*machine, &failure, &notes);
    std::string word;
    if (failure) {
        std::error_code ec;
        word = cli::failureWord(*failure, std::filesystem::current_path(ec), machine->driveC());
    } else if (status != 0) {
        // A switch that failed has said what failed in its notes; where drive C is none, the
        // line after them names it.
        word = cli::driveCProblem(machine->driveC());
    }
    const int slot = machine->slotToRestart();
    machine.reset();  // the terminal is as it was before the program started
    for (const std::string& note : notes) {
        printLine(note);
    }
    if (!word.empty()) {
        printLocaleLine(word);
    }
    printUserNotes();
    return status == 0 ? restart(slot) : status;
}

int run(std::span<const std::string_view> args) {
    const cli::Parsed parsed = cli::parseOptions(args);
    if (!parsed.ok()) {
        printLocaleLine(parsed.error);
        platform::writeOutput(stderr, "Try 'bootmenu --help'.\n");
        return kUsageError;
    }
    const cli::Options& options = parsed.options;
    switch (options.action) {
        case cli::Action::Help:
            platform::writeOutput(stdout, cli::usageText());
            return finishOutput(0);
        case cli::Action::Version:
            platform::writeOutput(stdout, cli::versionLine() + "\n");
            return finishOutput(0);
        default:
            break;
    }
    // Each -C is taken from the directory the one before it went to, as make -C does.
    for (const std::string& dir : options.directories) {
        if (!changeDirectory(dir)) {
            return 1;
        }
    }
    setVariables(options);
    // A drive C that no disk could make right is a usage error before anything is shown; the
    // actions on drive C check the rest of it themselves.
    if (options.driveC && !needsDriveC(options.action)) {
        bool usage = false;
        const std::string problem =
            cli::driveCProblem(platform::argumentPath(*options.driveC), &usage);
        if (usage) {
            printLocaleLine(problem);
            return kUsageError;
        }
    }
    if (options.once && platform::variable("BOOTMENU_RESTART").empty()) {
        printLocaleLine("option '--once' needs a restart program (--restart or BOOTMENU_RESTART)");
        platform::writeOutput(stderr, "Try 'bootmenu --help'.\n");
        return kUsageError;
    }
    if (options.action == cli::Action::Menu) {
        return runMenu();
    }
    return runWithoutTerminal(options);
}

}  // namespace

int programMain(std::span<const std::string_view> arguments) {
    return cli::withLastResort([arguments] { return run(arguments); }, printLocaleLine);
}
