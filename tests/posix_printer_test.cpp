/*
 * Drives the printer through real paths: an ordinary file, ports that cannot be opened, /dev/null
 * and a pipe that nobody empties. A printer has to be opened before it is written, and both steps
 * answer with a PrinterStatus. The port's path comes from BOOTMENU_LPT1 or a default. That
 * variable and the request to stop belong to the whole process, so the tests that change them also
 * take care of resetting them.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/posix/printer.hpp"
#include "support/stop_request_reset.hpp"
#include "support/temp_dir.hpp"

namespace {

using platform::PrinterStatus;
using platform::posix::Printer;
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
    // The first printer has been destroyed by now. This one reaches the same file by its full path
    // and must add to it, not truncate it.
    ASSERT_EQ(again.open(dir.path() / "lpt1.txt"), PrinterStatus::Ready);
    EXPECT_EQ(again.write("second\r\n"), PrinterStatus::Ready);
    EXPECT_EQ(readFile("lpt1.txt"), "first\r\nsecond\r\n");
}

TEST(PosixPrinter, MissingPortsAreUnavailable) {
    TempDir dir;
    Printer unopened;
    EXPECT_EQ(unopened.write("x"), PrinterStatus::Unavailable);
    // In turn: a missing name under /dev, a file whose folder is missing, and a directory.
    for (const char* path : {"/dev/bootmenu-no-such-printer", "no-such-dir/lpt1.txt", "."}) {
        Printer printer;
        EXPECT_EQ(printer.open(path), PrinterStatus::Unavailable) << path;
    }
    // Outside /dev a missing file is created, but here that would leave an ordinary file posing as
    // a device.
    EXPECT_FALSE(std::filesystem::exists("/dev/bootmenu-no-such-printer"));
}

TEST(PosixPrinter, ADeviceWithoutStatusLinesIsJustWritten) {
    Printer printer;
    ASSERT_EQ(printer.open("/dev/null"), PrinterStatus::Ready);
    EXPECT_EQ(printer.write("hard copy\r\n"), PrinterStatus::Ready);
}

TEST(PosixPrinter, PortNamedByTheEnvironment) {
    const char* saved = std::getenv("BOOTMENU_LPT1");
    // Copied because setenv may invalidate the pointer getenv returned; afterwards that pointer is
    // only tested for null.
    const std::string previous = saved ? saved : "";
    setenv("BOOTMENU_LPT1", "/tmp/printer.out", 1);
    EXPECT_EQ(platform::posix::printerPath(), "/tmp/printer.out");
    unsetenv("BOOTMENU_LPT1");
    EXPECT_EQ(platform::posix::printerPath(), "/dev/lp0");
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
    // Without O_NONBLOCK this open would wait for a writer. The reader must exist first, so that
    // the printer's side finds the pipe connected.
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
    // That is 1,048,576 bytes, so the write cannot finish while nothing is read.
    printer.write(std::string(1 << 20, 'p'));  // more than the pipe holds
    const auto ended = std::chrono::steady_clock::now();
    // The join makes it safe to read the time that the other thread stored.
    asker.join();
    ::close(reader);
    EXPECT_GE(ended - start, std::chrono::milliseconds(200));
    EXPECT_LT(ended - requested, std::chrono::milliseconds(100));
}

}  // namespace
