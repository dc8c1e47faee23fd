#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/posix/printer.hpp"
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

TEST(PosixPrinter, PortNamedByTheEnvironment) {
    const char* saved = std::getenv("BOOTMENU_LPT1");
    const std::string previous = saved ? saved : "";
    setenv("BOOTMENU_LPT1", "/tmp/printer.out", 1);
    EXPECT_EQ(platform::posix::printerPath(), "/tmp/printer.out");
    unsetenv("BOOTMENU_LPT1");
    EXPECT_EQ(platform::posix::printerPath(), "/dev/lp0");
    if (saved) {
        setenv("BOOTMENU_LPT1", previous.c_str(), 1);
    }
}

}  // namespace
