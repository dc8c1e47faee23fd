// bootmenu: a full-screen menu of twenty boot configurations, and the same actions from the
// command line.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/commands.hpp"
#include "cli/failure_word.hpp"
#include "cli/options.hpp"
#include "cli/usage.hpp"
#include "console/failure.hpp"
#include "menu/program.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"

namespace {

constexpr int kUsageError = 2;

void say(const std::string& line) {
    std::fprintf(stderr, "bootmenu: %s\n", platform::localeText(line).c_str());
}

// Standard output must have taken everything: a full disk is a failure. A reader that has
// gone away (a pipe into head) wanted no more, and needs no message.
int finishOutput(int status) {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        if (errno != EPIPE) {
            std::fprintf(stderr, "bootmenu: standard output: %s\n", std::strerror(errno));
        }
        return 1;
    }
    return status;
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
}

bool changeDirectory(const std::string& dir) {
    std::error_code ec;
    std::filesystem::current_path(dir, ec);
    if (!ec) {
        return true;
    }
    const platform::FileError error =
        ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory
            ? platform::FileError::PathNotFound
            : platform::fileErrorFrom(ec);
    say(dir + ": " + std::string(console::messageFor(error)));
    return false;
}

// After F10 or --apply: the user's restart program takes the process over.
int restart(int slot) {
    const char* named = std::getenv("BOOTMENU_RESTART");
    if (named == nullptr || *named == '\0' || slot == 0) {
        return 0;
    }
    const std::string program = named;
    std::fflush(stdout);
    const std::string reason = platform::startRestartProgram(program, slot);
    say("cannot start " + program + ": " + reason);
    return 1;
}

int runWithoutTerminal(const cli::Options& options) {
    const std::unique_ptr<platform::Platform> machine = platform::openPlatformWithoutTerminal();
    cli::Report report;
    {
        console::Console con(*machine);
        switch (options.action) {
            case cli::Action::List:
                report = cli::listSlots(con);
                break;
            case cli::Action::Current:
                report = cli::currentConfiguration(con);
                break;
            default:
                report = cli::applySlot(con, options.slot, [] {
                    say("drive C is being switched by another run; waiting up to 10 seconds");
                });
                break;
        }
    }
    for (const std::string& line : report.out) {
        std::printf("%s\n", platform::localeText(line).c_str());
    }
    for (const std::string& line : report.errors) {
        say(line);
    }
    int status = finishOutput(report.status);
    if (status == 0 && options.action == cli::Action::Apply) {
        status = restart(machine->slotToRestart());
    }
    return status;
}

int runMenu() {
    std::string error;
    std::unique_ptr<platform::Platform> machine = platform::openPlatform(error);
    if (!machine) {
        say(error);
        return kUsageError;
    }
    std::optional<console::Failure> failure;
    std::string lastWord;
    const int status = menu::runProgram(*machine, &failure, &lastWord);
    std::string word;
    if (failure) {
        std::error_code ec;
        word = cli::failureWord(*failure, std::filesystem::current_path(ec), machine->driveC());
    }
    const int slot = machine->slotToRestart();
    machine.reset();  // the terminal is as it was before the program started
    if (!word.empty()) {
        say(word);
    }
    if (!lastWord.empty()) {
        say(lastWord);
    }
    return status == 0 ? restart(slot) : status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const cli::Parsed parsed = cli::parseOptions(args);
    if (!parsed.ok()) {
        std::fprintf(stderr, "bootmenu: %s\nTry 'bootmenu --help'.\n", parsed.error.c_str());
        return kUsageError;
    }
    const cli::Options& options = parsed.options;
    switch (options.action) {
        case cli::Action::Help:
            std::fputs(std::string(cli::usageText()).c_str(), stdout);
            return finishOutput(0);
        case cli::Action::Version:
            std::printf("%s\n", cli::versionLine().c_str());
            return finishOutput(0);
        default:
            break;
    }
    if (options.directory && !changeDirectory(*options.directory)) {
        return 1;
    }
#ifdef _WIN32
    // The system's interpreter copies to the system's drive C: no other can stand for it.
    if (options.driveC) {
        say("--drive-c: drive C is the system's drive C on Windows");
        return kUsageError;
    }
#endif
    setVariables(options);
    if (options.action == cli::Action::Menu) {
        return runMenu();
    }
    return runWithoutTerminal(options);
}
