#include "platform/posix/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/posix/charset.hpp"
#include "platform/posix/terminfo.hpp"
#include "platform/stop_request.hpp"

namespace platform::posix {
namespace {

// The restore sequences must not hang the exit on a terminal that takes no more output.
constexpr int kRestoreStallMs = 1000;

// What the signal handlers note for the program's thread. The handlers only set these and
// write a byte to the wake pipe, so that a wait in poll(2) returns at once.
volatile std::sig_atomic_t gHangup = 0;
volatile std::sig_atomic_t gResized = 0;
volatile std::sig_atomic_t gContinued = 0;
volatile std::sig_atomic_t gStopRequested = 0;
int gWakeRead = -1;
int gWakeWrite = -1;
bool gTerminalOpen = false;

// SIGHUP, SIGTERM, SIGQUIT and SIGINT ask the program to end; SIGINT too, since with ISIG off
// it never comes from the keyboard, only from kill(1). SIGTSTP (also only from kill) stops
// the program with the terminal put back first.
constexpr std::array kHandledSignals{SIGHUP, SIGTERM, SIGQUIT, SIGINT, SIGWINCH, SIGCONT, SIGTSTP};
std::array<struct sigaction, kHandledSignals.size()> gPreviousActions{};

void onSignal(int sig) {
    const int saved = errno;
    if (sig == SIGWINCH) {
        gResized = 1;
    } else if (sig == SIGCONT) {
        gContinued = 1;
    } else if (sig == SIGTSTP) {
        gStopRequested = 1;
    } else {
        gHangup = 1;
        requestStop();  // seen by loops that read, copy or print without waiting for keys
    }
    if (gWakeWrite >= 0) {
        const char byte = 0;
        const ssize_t ignored = ::write(gWakeWrite, &byte, 1);  // a full pipe wakes as well
        (void)ignored;
    }
    errno = saved;
}

void installHandlers() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked write or poll returns with EINTR
    for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
        sigaction(kHandledSignals[i], &action, &gPreviousActions[i]);
    }
}

void restoreHandlers() {
    for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
        sigaction(kHandledSignals[i], &gPreviousActions[i], nullptr);
    }
}

void drainWakePipe() {
    char buffer[64];
    while (::read(gWakeRead, buffer, sizeof buffer) > 0) {
    }
}

// Milliseconds from now until then, rounded up, at least 0.
int millisecondsUntil(std::chrono::steady_clock::time_point then) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(then - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

std::string_view environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::unique_ptr<Terminal> Terminal::open(std::string& error) {
    if (gTerminalOpen) {
        error = "the terminal is open already";
        return nullptr;
    }
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = std::string("no controlling terminal (/dev/tty: ") + std::strerror(errno) + ")";
        return nullptr;
    }
    termios original{};
    if (tcgetattr(fd, &original) != 0) {
        error = std::string("/dev/tty is not a terminal: ") + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    // The menu needs a terminal that can place the cursor; one that cannot is refused before
    // anything is written to it.
    const char* term = std::getenv("TERM");
    OutputWishes wishes;
    wishes.utf8 = localeTakesUtf8();
    wishes.truecolor = terminal::colortermIsTruecolor(environmentValue("COLORTERM"));
    wishes.noColour = !environmentValue("NO_COLOR").empty();
    auto description = readTerminfo(term, wishes, &error);
    if (!description) {
        ::close(fd);
        return nullptr;
    }
    terminal::fitToName(description->caps, term);
    // For terminals that draw neither the line-drawing set nor Unicode's lines (PuTTY in
    // its UTF-8 character set outside a UTF-8 locale).
    description->caps.asciiFrame = environmentValue("BOOTMENU_FRAME") == "ascii";
    int pipeFds[2];
    if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
        error = std::string("cannot create a pipe: ") + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    gWakeRead = pipeFds[0];
    gWakeWrite = pipeFds[1];
    gHangup = 0;
    gResized = 0;
    gContinued = 0;
    gStopRequested = 0;
    clearStop();
    std::unique_ptr<Terminal> terminal(
        new Terminal(fd, original, std::move(description->caps), std::move(description->keys)));
    gTerminalOpen = true;
    return terminal;
}

Terminal::Terminal(int fd, const termios& original, terminal::TerminalCaps caps,
                   std::vector<terminal::TerminalKey> keys)
    : fd_(fd),
      original_(std::make_unique<termios>(original)),
      caps_(caps),
      renderer_(std::move(caps)) {
    decoder_.setTerminalKeys(std::move(keys));
    decoder_.setEightBitControls(!caps_.utf8);
    escWaitMs_ = terminal::escWaitMs(environmentValue("ESCDELAY"));
    installHandlers();
    enterRawMode();
    updateSize(false);
}

Terminal::~Terminal() {
    restore();
    restoreHandlers();
    ::close(gWakeRead);
    ::close(gWakeWrite);
    gWakeRead = gWakeWrite = -1;
    ::close(fd_);
    gTerminalOpen = false;
}

void Terminal::enterRawMode() {
    termios raw = *original_;
    // Input: bytes as typed. No CR to LF (Enter stays 13, Ctrl+J 10), no XON/XOFF flow
    // control (Ctrl+S and Ctrl+Q are keys), no break or parity handling, all 8 bits.
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    // Output: the renderer positions every character itself.
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    // No echo, no line editing, no signals from Ctrl+C, Ctrl+\ and Ctrl+Z (they are keys),
    // no Ctrl+V literal-next.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // TCSANOW: keys typed before the program started stay in the type-ahead. From the
    // background this stops the program until it is brought to the foreground, and the
    // continue signal's handler then breaks the call off: it is made again.
    while (tcsetattr(fd_, TCSANOW, &raw) != 0) {
        if (errno != EINTR || gHangup) {
            hangUp();
            return;
        }
    }
    // No autowrap (a character in the last column never scrolls the screen), and keypad
    // transmit, so that the keys send what the terminal's entry names.
    writeOut(renderer_.enter());
}

void Terminal::restore() {
    // Default colours and cursor, autowrap on, the cursor where the shell's prompt goes on.
    std::string out;
    if (tooSmall_) {
        Frame none;
        none.belowShell = true;                     // nothing of the program's to step past
        out = renderer_.leave(none) + caps_.clear;  // the notice goes; the shell starts at the top
    } else {
        out = renderer_.leave(lastFrame_.value_or(Frame{}));
    }
    writeOut(out, kRestoreStallMs);
    // Made again when a signal breaks it off, as the continue signal does after a stop.
    while (tcsetattr(fd_, TCSAFLUSH, original_.get()) != 0 && errno == EINTR) {
    }
}

void Terminal::present(const Frame& frame) {
    handleSignals();
    lastFrame_ = frame;
    if (hungUp_ || tooSmall_) {
        return;  // the frame is drawn when the window is large enough again
    }
    writeOut(renderer_.render(frame));
}

Input Terminal::readKey(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    bool waited = false;
    for (;;) {
        handleSignals();
        if (hungUp_) {
            return Input{InputKind::Hangup, {}};
        }
        if (auto input = decoder_.take()) {
            if (tooSmall_) {
                // The screen cannot be seen: a key would act unseen (F10 would apply a slot).
                // The keys the notice names end the program, as a request to end does.
                if (input->kind == InputKind::Key && terminal::leavesAtTheNotice(input->key)) {
                    hangUp();
                    return Input{InputKind::Hangup, {}};
                }
                bell();
                continue;
            }
            return *input;
        }
        if (decoder_.pending() && Clock::now() >= escDeadline_) {
            decoder_.timeout();
            continue;
        }
        int wait = -1;
        if (timeoutMs >= 0) {
            wait = millisecondsUntil(deadline);
            if (wait == 0 && waited) {
                return Input{InputKind::None, {}};
            }
        }
        if (decoder_.pending()) {
            const int escWait = millisecondsUntil(escDeadline_);
            wait = wait < 0 ? escWait : std::min(wait, escWait);
        }
        waitForInput(wait);
        waited = true;
    }
}

void Terminal::pause(int ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(ms, 0));
    for (;;) {
        handleSignals();
        const int wait = millisecondsUntil(deadline);
        if (hungUp_ || wait == 0) {
            return;
        }
        // The terminal is watched only for a hangup; typed keys stay queued in the kernel.
        std::array<pollfd, 2> fds{{{fd_, 0, 0}, {gWakeRead, POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), wait) < 0) {
            if (errno != EINTR) {
                return;
            }
            continue;  // a signal, seen at the top of the loop
        }
        if (fds[1].revents & POLLIN) {
            drainWakePipe();
        }
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            hangUp();
        }
    }
}

void Terminal::discardInput() {
    tcflush(fd_, TCIFLUSH);
    decoder_.reset();
}

void Terminal::bell() {
    writeOut("\a");
}

void Terminal::hangUp() {
    hungUp_ = true;
    requestStop();
}

void Terminal::handleSignals() {
    if (gHangup) {
        hangUp();
    }
    if (gStopRequested) {
        gStopRequested = 0;
        restore();
        ::raise(SIGSTOP);  // execution goes on here after SIGCONT
    }
    if (gContinued) {
        // Back from a stop: the shell may have changed the terminal's settings meanwhile.
        gContinued = 0;
        enterRawMode();
        updateSize(true);
    }
    if (gResized) {
        gResized = 0;
        updateSize(false);
    }
}

void Terminal::updateSize(bool repaint) {
    winsize size{};
    if (::ioctl(fd_, TIOCGWINSZ, &size) != 0) {
        size = winsize{};  // unknown: taken as large enough
    }
    const bool changed = size.ws_row != rows_ || size.ws_col != cols_;
    rows_ = size.ws_row;
    cols_ = size.ws_col;
    const bool wasSmall = tooSmall_;
    renderer_.setSize(rows_, cols_);
    tooSmall_ = rows_ > 0 && cols_ > 0 && (rows_ < kRows || cols_ < kCols);
    if (tooSmall_) {
        if (changed || !wasSmall || repaint) {
            writeOut(terminal::renderNotice(caps_, rows_, cols_));
        }
        renderer_.invalidate();
        return;
    }
    // A terminal may move or drop what it shows when its size changes: draw it all again.
    if (changed || wasSmall || repaint) {
        renderer_.invalidate();
        if (lastFrame_) {
            writeOut(renderer_.render(*lastFrame_));
        }
    }
}

void Terminal::waitForInput(int waitMs) {
    std::array<pollfd, 2> fds{{{fd_, POLLIN, 0}, {gWakeRead, POLLIN, 0}}};
    const int ready = ::poll(fds.data(), fds.size(), waitMs);
    if (ready < 0) {
        if (errno != EINTR) {
            hangUp();
        }
        return;
    }
    if (fds[1].revents & POLLIN) {
        drainWakePipe();
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
        readInput();
    }
}

void Terminal::readInput() {
    std::array<unsigned char, 256> buffer;
    const ssize_t count = ::read(fd_, buffer.data(), buffer.size());
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
        return;
    }
    if (count <= 0) {
        hangUp();  // end of file, or EIO: the terminal is gone
        return;
    }
    for (ssize_t i = 0; i < count; ++i) {
        decoder_.add(buffer[static_cast<std::size_t>(i)]);
    }
    if (decoder_.pending()) {
        escDeadline_ = Clock::now() + std::chrono::milliseconds(escWaitMs_);
    }
}

void Terminal::writeOut(std::string_view bytes, int stallLimitMs) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR) {
            if (gHangup) {
                hangUp();  // asked to end while the terminal took no output
                return;
            }
            continue;
        }
        if (written < 0 && errno == EAGAIN) {
            pollfd fd{fd_, POLLOUT, 0};
            const int ready = ::poll(&fd, 1, stallLimitMs);
            if (ready == 0 || (ready < 0 && errno == EINTR && gHangup)) {
                hangUp();
                return;
            }
            continue;
        }
        hangUp();
        return;
    }
}

}  // namespace platform::posix
