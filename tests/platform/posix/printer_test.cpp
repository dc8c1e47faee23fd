#include "platform/posix/printer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "support/stop_request_reset.hpp"
#include "support/temp_dir.hpp"

namespace {

using platform::Printer;
using platform::PrinterStatus;
using testing_support::readFile;
using testing_support::TempDir;

TEST(PosixPrinter, AFileOutsideDevIsCreatedAndAppendedTo) {
    TempDir dir;
    {
        Printer printer;
        ASSERT_EQ(printer.open("lpt1.txt"), PrinterStatus::Ready);
        EXPECT_EQ(printer.open("lpt1.txt"), PrinterStatus::Ready) << "opened once";
        EXPECT_EQ(printer.write("first\r\n"), PrinterStatus::Ready);
    }
    Printer again;
    ASSERT_EQ(again.open(dir.path() / "lpt1.txt"), PrinterStatus::Ready);
    EXPECT_EQ(again.write("second\r\n"), PrinterStatus::Ready);
    EXPECT_EQ(readFile("lpt1.txt"), "first\r\nsecond\r\n");
}

TEST(PosixPrinter, MissingPortsAreUnavailable) {
    TempDir dir;
    Printer unopened;
    EXPECT_EQ(unopened.write("x"), PrinterStatus::Unavailable);
    for (const char* path : {"/dev/bootmenu-no-such-printer", "no-such-dir/lpt1.txt", "."}) {
        Printer printer;
        EXPECT_EQ(printer.open(path), PrinterStatus::Unavailable) << path;
    }
    EXPECT_FALSE(std::filesystem::exists("/dev/bootmenu-no-such-printer"));
}

TEST(PosixPrinter, ADeviceWithoutStatusLinesIsJustWritten) {
    Printer printer;
    ASSERT_EQ(printer.open("/dev/null"), PrinterStatus::Ready);
    EXPECT_EQ(printer.write("hard copy\r\n"), PrinterStatus::Ready);
}

// /dev/stdout and /proc/self/fd/N stand for files the program has open: the kernel's own
// links are followed as the kernel follows them.
TEST(PosixPrinter, AnOpenFileOfTheProgramByItsProcName) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    {
        Printer printer;
        ASSERT_EQ(printer.open("/proc/self/fd/" + std::to_string(ends[1])), PrinterStatus::Ready);
        EXPECT_EQ(printer.write("hard copy\r\n"), PrinterStatus::Ready);
    }
    ::close(ends[1]);
    char got[32] = {};
    EXPECT_EQ(::read(ends[0], got, sizeof got), 11);
    EXPECT_EQ(std::string(got), "hard copy\r\n");
    ::close(ends[0]);
}

TEST(PosixPrinter, PortNamedByTheEnvironment) {
    const char* saved = std::getenv("BOOTMENU_LPT1");
    const std::string previous = saved ? saved : "";
    setenv("BOOTMENU_LPT1", "/tmp/printer.out", 1);
    EXPECT_EQ(platform::printerPath(), "/tmp/printer.out");
    unsetenv("BOOTMENU_LPT1");
    EXPECT_EQ(platform::printerPath(), "/dev/lp0");
    if (saved) {
        setenv("BOOTMENU_LPT1", previous.c_str(), 1);
    }
}

// A printer that never drains (a pipe whose reader reads nothing) holds the program for its
// busy limit, but a request to end the program ends the wait within one retry.
TEST(PosixPrinter, ARequestToEndBreaksOffTheBusyWait) {
    TempDir dir;
    const testing_support::StopRequestReset reset;
    ASSERT_EQ(::mkfifo("lpt1", 0600), 0);
    const int reader = ::open("lpt1", O_RDONLY | O_NONBLOCK);  // there, never reading
    ASSERT_GE(reader, 0);
    Printer printer;
    ASSERT_EQ(printer.open("lpt1"), PrinterStatus::Ready);
    std::chrono::steady_clock::time_point requested;  // the limit runs from the request
    std::thread asker([&requested] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        requested = std::chrono::steady_clock::now();
        platform::requestStop();
    });
    const auto start = std::chrono::steady_clock::now();
    printer.write(std::string(1 << 20, 'p'));  // more than the pipe holds
    const auto ended = std::chrono::steady_clock::now();
    asker.join();
    ::close(reader);
    EXPECT_GE(ended - start, std::chrono::milliseconds(200));
    EXPECT_LT(ended - requested, std::chrono::milliseconds(100));
}

// What a terminal would do with bytes, as far as a hard copy must never make it do
// anything: an ECMA-48 parser for 7-bit and 8-bit controls (raw C1 bytes and C1 as UTF-8)
// that records title changes, switches to the other screen and replies it would send.
struct TerminalModel {
    bool utf8 = true;  // UTF-8 terminal: C1 as U+0080..U+009F; else 8-bit: C1 as raw bytes
    int titles = 0;
    int screenSwitches = 0;
    int replies = 0;
    std::string text;  // what is shown, in UTF-8, with the line ends

    void feed(std::string_view bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            unsigned c1 = 0;  // the C1 control this position starts, if any
            std::size_t next = i + 1;
            if (b == 0x1B && next < bytes.size() && bytes[next] >= 0x40 && bytes[next] <= 0x5F) {
                c1 = 0x40 + static_cast<unsigned char>(bytes[next]);
                ++next;
            } else if (!utf8 && b >= 0x80 && b <= 0x9F) {
                c1 = b;  // an 8-bit terminal takes the byte itself
            } else if (utf8 && b == 0xC2 && next < bytes.size() &&
                       static_cast<unsigned char>(bytes[next]) >= 0x80 &&
                       static_cast<unsigned char>(bytes[next]) <= 0x9F) {
                c1 = static_cast<unsigned char>(bytes[next]);
                ++next;
            }
            if (c1 != 0) {
                i = control(c1, bytes, next);
            } else if (b == 0x1B) {
                i = next + 1;  // ESC and the byte after it: no effect this test needs
            } else if (b == 0x05) {
                ++replies;  // ENQ: the answerback message
                i = next;
            } else if (b < 0x20 && b != '\r' && b != '\n' && b != '\f') {
                i = next;  // other C0 controls act on the cursor or the bell only
            } else {
                text.push_back(static_cast<char>(b));
                i = next;
            }
        }
    }

  private:
    // The control string or sequence a C1 control introduces; returns where it ends.
    std::size_t control(unsigned c1, std::string_view bytes, std::size_t at) {
        if (c1 == 0x9B) {  // CSI: parameters, intermediates, a final byte
            std::size_t end = at;
            while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) {
                ++end;
            }
            const std::string params(bytes.substr(at, end - at));
            const char final = end < bytes.size() ? bytes[end] : '\0';
            if ((final == 'h' || final == 'l') &&
                (params == "?47" || params == "?1047" || params == "?1049")) {
                ++screenSwitches;
            }
            if ((final == 'n' && (params == "5" || params == "6")) || final == 'c' ||
                (final == 't' && (params == "14" || params == "18" || params == "21"))) {
                ++replies;
            }
            return end + 1;
        }
        if (c1 == 0x9D || c1 == 0x90 || c1 == 0x98 || c1 == 0x9E || c1 == 0x9F) {
            // OSC, DCS, SOS, PM, APC: a string up to BEL (OSC), ST, or ESC backslash.
            std::size_t end = at;
            while (end < bytes.size() && bytes[end] != '\x07' && bytes[end] != '\x1b' &&
                   static_cast<unsigned char>(bytes[end]) != 0x9C) {
                ++end;
            }
            const std::string body(bytes.substr(at, end - at));
            if (c1 == 0x9D && (body.rfind("0;", 0) == 0 || body.rfind("2;", 0) == 0)) {
                ++titles;
            }
            if ((c1 == 0x9D &&
                 (body.rfind("52;", 0) == 0 || body.find(";?") != std::string::npos)) ||
                c1 == 0x90) {
                ++replies;  // a clipboard or colour query, a status request
            }
            return end + (end + 1 < bytes.size() && bytes[end] == '\x1b' ? 2 : 1);
        }
        if (c1 == 0x9A) {
            ++replies;  // DECID
        }
        return at;
    }
};

// A hard copy of a slot file holding every code and the sequences a hostile file would carry,
// to a pseudo-terminal: the terminal shows it all, and is made to do nothing.
TEST(PosixPrinter, ATerminalGetsControlsOnlyAsTheGlyphsOfTheScreen) {
    std::string hostile;
    for (int code = 0; code < 256; ++code) {
        hostile.push_back(static_cast<char>(code));
    }
    hostile += "\r\n\x1b]0;TITLE\x07\x1b]2;TITLE\x1b\\\x1b]52;c;?\x07\x1b]11;?\x07";
    hostile += "\x1bP$q m\x1b\\\x1b[6n\x1b[5n\x1b[c\x1b[>c\x1b[18t\x1b[?1049h\x1b[?47h";
    hostile +=
        "\x1bZ\x05\x9b"
        "6n\x9d"
        "0;TITLE\x9c\xc2\x9b?1049h\xc2\x9d"
        "2;TITLE\x07\x0c";
    hostile += "end\r\n";

    for (const bool utf8 : {true, false}) {
        TerminalModel raw;
        raw.utf8 = utf8;
        raw.feed(hostile);
        ASSERT_GT(raw.titles, 0) << "the model sees what the file would do";
        ASSERT_GT(raw.screenSwitches, 0);
        ASSERT_GT(raw.replies, 0);
        // Where the terminal takes no UTF-8, the stand-ins are ASCII.
        TerminalModel plain;
        plain.utf8 = utf8;
        plain.feed(platform::posix::visibleOnTerminal(hostile, false));
        EXPECT_EQ(plain.titles + plain.screenSwitches + plain.replies, 0);
    }

    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slave = ::ptsname(master);
    {
        const int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        termios mode{};
        ::tcgetattr(fd, &mode);
        ::cfmakeraw(&mode);  // the bytes as the printer sent them, no line-end translation
        ::tcsetattr(fd, TCSANOW, &mode);
        ::close(fd);
    }
    const char* saved = std::getenv("LC_ALL");
    const std::string previous = saved ? saved : "";
    setenv("LC_ALL", "C.UTF-8", 1);
    Printer printer;
    ASSERT_EQ(printer.open(slave), PrinterStatus::Ready);
    if (saved) {
        setenv("LC_ALL", previous.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
    const std::string expected = platform::posix::visibleOnTerminal(hostile, true);
    std::string received;
    std::thread writer([&printer, &hostile] { printer.write(hostile); });
    while (received.size() < expected.size()) {
        pollfd ready{master, POLLIN, 0};
        if (::poll(&ready, 1, 10000) <= 0) {
            break;
        }
        char chunk[4096];
        const ssize_t n = ::read(master, chunk, sizeof chunk);
        if (n <= 0) {
            break;
        }
        received.append(chunk, static_cast<std::size_t>(n));
    }
    writer.join();
    ::close(master);

    EXPECT_EQ(received, expected);
    TerminalModel shown;
    shown.feed(received);
    EXPECT_EQ(shown.titles, 0);
    EXPECT_EQ(shown.screenSwitches, 0);
    EXPECT_EQ(shown.replies, 0);
    EXPECT_EQ(received.find('\x1b'), std::string::npos);
    EXPECT_NE(shown.text.find("←]0;TITLE•"), std::string::npos) << "shown, as the screen shows it";
    EXPECT_NE(shown.text.find("\r\n"), std::string::npos) << "line ends kept";
    EXPECT_NE(shown.text.find("\fend\r\n"), std::string::npos) << "form feeds kept";
    for (char c : received) {
        const auto b = static_cast<unsigned char>(c);
        EXPECT_TRUE(b >= 0x20 || c == '\r' || c == '\n' || c == '\f') << "C0 code " << int(b);
    }
}

}  // namespace
