#include "platform/process.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "platform/posix/charset.hpp"
#include "platform/posix/drive_c/virtual_disk.hpp"
#include "text/cp437.hpp"

namespace platform {

void setVariable(const char* name, const std::string& value) {
    ::setenv(name, value.c_str(), 1);
}

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string localeText(std::string_view text) {
    // Plain ASCII, most text, is the same in every character set: one look at each byte, with
    // no branch in the loop, and a copy.
    unsigned char high = 0;
    for (const char c : text) {
        high = static_cast<unsigned char>(high | static_cast<unsigned char>(c));
    }
    if (high < 0x80) {
        return std::string(text);
    }
    // The character set the screen is drawn in as well.
    const bool utf8 = posix::localeTakesUtf8();

    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto code = static_cast<std::uint8_t>(c);
        if (code < 0x80) {
            out += c;
        } else if (utf8) {
            cp437::appendUtf8(out, code);
        } else {
            out += cp437::kToAscii[code];
        }
    }
    return out;
}

std::filesystem::path argumentPath(const std::string& argument) {
    return std::filesystem::path(argument);
}

std::string argumentText(const std::string& argument) {
    return argument;  // the bytes the caller gave, in the caller's own character set
}

namespace {

volatile sig_atomic_t gChild = 0;

// A request to end sent by another process goes on to the child; one from the terminal
// reached the child already, as it reached this process.
void passOn(int sig, siginfo_t* info, void* /*context*/) {
    if (gChild > 0 && (info == nullptr || info->si_code == SI_USER || info->si_code == SI_QUEUE)) {
        ::kill(static_cast<pid_t>(gChild), sig);
    }
}

constexpr int kPassedOn[] = {SIGHUP, SIGTERM, SIGQUIT, SIGINT};

}  // namespace

ChildEnd runRestartProgram(const std::string& program, int slot) {
    const std::string argument = std::to_string(slot);
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()),
                          nullptr};
    // The child says through this pipe why it could not start; a start closes it empty.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        return {false, 0, std::strerror(errno)};
    }
    std::fflush(nullptr);
    struct sigaction action {};
    action.sa_sigaction = passOn;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    struct sigaction saved[std::size(kPassedOn)];
    sigset_t blocked;
    sigset_t before;
    sigemptyset(&blocked);
    for (const int sig : kPassedOn) {
        sigaddset(&blocked, sig);
    }
    // Held until the child's id is known to the handler.
    ::sigprocmask(SIG_BLOCK, &blocked, &before);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        std::signal(SIGPIPE, SIG_DFL);
        std::signal(SIGXFSZ, SIG_DFL);
        for (const int sig : kPassedOn) {
            std::signal(sig, SIG_DFL);
        }
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        ::execvp(program.c_str(), argv);
        const int error = errno;
        [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        return {false, 0, std::strerror(error)};
    }
    gChild = child;
    for (std::size_t i = 0; i < std::size(kPassedOn); ++i) {
        ::sigaction(kPassedOn[i], &action, &saved[i]);
    }
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    int error = 0;
    ssize_t got = 0;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
    gChild = 0;
    for (std::size_t i = 0; i < std::size(kPassedOn); ++i) {
        ::sigaction(kPassedOn[i], &saved[i], nullptr);
    }
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    if (got == static_cast<ssize_t>(sizeof error)) {
        return {false, 0, std::strerror(error)};
    }
    if (WIFSIGNALED(status)) {
        return {true, 128 + WTERMSIG(status), {}};
    }
    return {true, WEXITSTATUS(status), {}};
}

std::string startRestartProgram(const std::string& program, int slot) {
    const std::string argument = std::to_string(slot);
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()),
                          nullptr};
    // A virtual disk's export ends first: the emulator started next finds the disk free.
    posix::endVirtualDiskExports();
    ::execvp(program.c_str(), argv);
    return std::strerror(errno);
}

}  // namespace platform
