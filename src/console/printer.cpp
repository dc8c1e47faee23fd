#include "console/printer.hpp"

#include <string>

#include "console/console.hpp"
#include "console/failure.hpp"
#include "platform/stop_request.hpp"

namespace console {

namespace {

constexpr char kBackspace = 8;
constexpr char kCr = 13;
constexpr char kLf = 10;

// Appends one character as the printer channel sends it, keeping the count of printable
// characters on the printer line.
void sendChar(std::string& out, int& column, char c) {
    out.push_back(c);
    if (c == kCr) {
        // Every carriage return is followed by a line feed.
        out.push_back(kLf);
        column = 0;
    } else if (c == kBackspace) {
        if (column > 0) {
            --column;
        }
    } else if (static_cast<unsigned char>(c) >= 32) {
        if (++column == kPrinterWidth) {
            sendChar(out, column, kCr);
        }
    }
}

}  // namespace

void printerLine(Console& con, std::string_view text, CallSite where) {
    if (!con.printer.open) {
        platform::PrinterStatus status = con.platform.printerOpen();
        if (status == platform::PrinterStatus::ForeignLink ||
            status == platform::PrinterStatus::SharedDirHardLink) {
            throw fileFailure(status == platform::PrinterStatus::ForeignLink
                                  ? platform::FileError::ForeignLink
                                  : platform::FileError::SharedDirHardLink,
                              "LPT1", where);
        }
        if (status != platform::PrinterStatus::Ready) {
            throw Failure(messageFor(status), where);
        }
        con.printer.open = true;
        con.printer.column = 0;
    }

    std::string out;
    out.reserve(text.size() + 2 * (text.size() / kPrinterWidth) + 2);
    for (char c : text) {
        sendChar(out, con.printer.column, c);
    }
    sendChar(out, con.printer.column, kCr);

    platform::PrinterStatus status = con.platform.printerWrite(out);
    if (platform::stopRequested()) {
        throw Failure(Ending::Hangup, where);  // asked to end while the printer was busy
    }
    if (status != platform::PrinterStatus::Ready) {
        throw Failure(messageFor(status), where);
    }
}

}  // namespace console
