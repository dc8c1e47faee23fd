#include "console/printer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/call_site.hpp"
#include "console/console.hpp"
#include "console/failure.hpp"
#include "platform/fake/fake_platform.hpp"

namespace {

using platform::PrinterStatus;

// Counts the writes, to show that a line goes to the printer in one piece.
class CountingPrinter : public platform::FakePlatform {
  public:
    PrinterStatus printerWrite(std::string_view bytes) override {
        ++writes;
        return FakePlatform::printerWrite(bytes);
    }
    int writes = 0;
};

std::string x(std::size_t n) {
    return std::string(n, 'x');
}

struct PrinterCase {
    std::string text;
    std::string bytes;
};

const std::vector<PrinterCase> kPrinterCases = {
    {"", "\r\n"},
    {"abc", "abc\r\n"},
    {x(79), x(79) + "\r\n"},
    // A full line is ended at once, so the line end makes an empty line.
    {x(80), x(80) + "\r\n\r\n"},
    {x(100), x(80) + "\r\n" + x(20) + "\r\n"},
    {x(160), x(80) + "\r\n" + x(80) + "\r\n\r\n"},
    // A carriage return in the text gets its line feed and starts the count again.
    {x(50) + "\r" + x(50), x(50) + "\r\n" + x(50) + "\r\n"},
    // Control characters other than these do not count.
    {"\t" + x(79), "\t" + x(79) + "\r\n"},
    {"\n" + x(80), "\n" + x(80) + "\r\n\r\n"},
    // A backspace takes one back, but never below the start of the line.
    {x(79) + "\byz", x(79) + "\byz\r\n\r\n"},
    {"\b" + x(80), "\b" + x(80) + "\r\n\r\n"},
    // Bytes above 127 are printable.
    {std::string(80, '\xdb'), std::string(80, '\xdb') + "\r\n\r\n"},
};

TEST(PrinterChannel, SendsEachLineWithItsBreaks) {
    for (const auto& c : kPrinterCases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        CountingPrinter fake;
        console::Console con(fake);
        console::printerLine(con, c.text);
        EXPECT_EQ(fake.printerBytes, c.bytes);
        EXPECT_EQ(fake.writes, 1);
    }
}

TEST(PrinterChannel, OpensOnceAndStaysOpen) {
    platform::FakePlatform fake;
    console::Console con(fake);
    EXPECT_EQ(fake.printerOpens, 0);
    console::printerLine(con, "one");
    console::printerLine(con, "two");
    EXPECT_EQ(fake.printerOpens, 1);
    EXPECT_TRUE(con.printer.open);
    EXPECT_EQ(fake.printerBytes, "one\r\ntwo\r\n");
}

TEST(PrinterChannel, PrinterTroubleFailsWithItsMessage) {
    struct Case {
        PrinterStatus open;
        PrinterStatus write;
        std::string message;
    };
    const std::vector<Case> cases = {
        {PrinterStatus::Unavailable, PrinterStatus::Ready, "Device unavailable"},
        {PrinterStatus::Timeout, PrinterStatus::Ready, "Device timeout"},
        {PrinterStatus::Ready, PrinterStatus::OutOfPaper, "Out of paper"},
        {PrinterStatus::Ready, PrinterStatus::Fault, "Device fault"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        platform::FakePlatform fake;
        fake.printerOpenStatus = c.open;
        fake.printerWriteStatus = c.write;
        console::Console con(fake);
        auto where = console::CallSite::here();
        try {
            console::printerLine(con, "text", where);
            ADD_FAILURE() << "no failure";
        } catch (const console::Failure& failure) {
            EXPECT_EQ(failure.message, c.message);
            EXPECT_EQ(failure.location.line(), where.line());
        }
        EXPECT_EQ(con.printer.open, c.open == PrinterStatus::Ready);
    }
}

}  // namespace
