#include "console/failure.hpp"

#include <array>
#include <cstdio>
#include <string>

#include "console/colours.hpp"
#include "console/console.hpp"
#include "console/keyboard.hpp"
#include "console/screen.hpp"

namespace console {
namespace {

struct FileErrorMessage {
    platform::FileError error;
    std::string_view text;
};

constexpr std::array kFileErrorMessages{
    FileErrorMessage{platform::FileError::FileNotFound, message::kFileNotFound},
    FileErrorMessage{platform::FileError::PathNotFound, message::kPathNotFound},
    FileErrorMessage{platform::FileError::AccessError, message::kPathFileAccess},
    FileErrorMessage{platform::FileError::PermissionDenied, message::kPermissionDenied},
    FileErrorMessage{platform::FileError::TooManyFiles, message::kTooManyFiles},
    FileErrorMessage{platform::FileError::DiskFull, message::kDiskFull},
    FileErrorMessage{platform::FileError::DiskNotReady, message::kDiskNotReady},
    FileErrorMessage{platform::FileError::MediaError, message::kDiskMedia},
    FileErrorMessage{platform::FileError::Locked, message::kPermissionDenied},
    FileErrorMessage{platform::FileError::DeviceIo, message::kDeviceIo},
    FileErrorMessage{platform::FileError::HardLinked, message::kPathFileAccess},
    FileErrorMessage{platform::FileError::OtherOwner, message::kPathFileAccess},
    FileErrorMessage{platform::FileError::NotRegular, message::kPathFileAccess},
    FileErrorMessage{platform::FileError::ForeignLink, message::kPathFileAccess},
    FileErrorMessage{platform::FileError::SharedDirHardLink, message::kPathFileAccess},
};

struct PrinterMessage {
    platform::PrinterStatus status;
    std::string_view text;
};

constexpr std::array kPrinterMessages{
    PrinterMessage{platform::PrinterStatus::Unavailable, message::kDeviceUnavailable},
    PrinterMessage{platform::PrinterStatus::Timeout, message::kDeviceTimeout},
    PrinterMessage{platform::PrinterStatus::OutOfPaper, message::kOutOfPaper},
    PrinterMessage{platform::PrinterStatus::Fault, message::kDeviceFault},
    PrinterMessage{platform::PrinterStatus::ForeignLink, message::kPathFileAccess},
    PrinterMessage{platform::PrinterStatus::SharedDirHardLink, message::kPathFileAccess},
};

// CRC-16/CCITT of the source file's folder and name, so each file has a segment of its own.
std::uint16_t segmentOf(std::string_view file) {
    // The file's folder and name ("menu/main_menu.cpp"): the same wherever the tree is built,
    // and apart for files of one name in two folders.
    auto slash = file.find_last_of("/\\");
    if (slash != std::string_view::npos && slash > 0) {
        slash = file.find_last_of("/\\", slash - 1);
    }
    if (slash != std::string_view::npos) {
        file.remove_prefix(slash + 1);
    }
    std::uint16_t crc = 0xFFFF;
    for (char c : file) {
        crc ^= static_cast<std::uint16_t>(static_cast<unsigned char>(c) << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        }
    }
    return crc;
}

// Long enough that a key pressed just before the failure does not end the report at once.
constexpr int kSettleMs = 300;

}  // namespace

std::string_view messageFor(platform::FileError error) {
    for (const auto& entry : kFileErrorMessages) {
        if (entry.error == error) {
            return entry.text;
        }
    }
    return message::kDeviceIo;
}

std::string_view reasonFor(platform::FileError error) {
    switch (error) {
        case platform::FileError::ForeignLink:
            return "a link owned by another user is not followed";
        case platform::FileError::SharedDirHardLink:
            return "a file with other names in a directory others can write is not used";
        default:
            return {};
    }
}

Failure fileFailure(platform::FileError error, std::string_view about, CallSite where) {
    // A read or write cut short by a request to end ends the program as the request does.
    if (error == platform::FileError::Interrupted) {
        return Failure(Ending::Hangup, where);
    }
    Failure failure(messageFor(error), about, where);
    failure.reason = std::string(reasonFor(error));
    failure.error = error;
    return failure;
}

std::string_view messageFor(platform::PrinterStatus status) {
    for (const auto& entry : kPrinterMessages) {
        if (entry.status == status) {
            return entry.text;
        }
    }
    return message::kDeviceFault;
}

std::string failureAddress(const CallSite& where) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X:%04X", static_cast<unsigned>(segmentOf(where.file_name())),
                  static_cast<unsigned>(where.line() & 0xFFFF));
    return buf;
}

void failureReport(Console& con, const Failure& failure) {
    if (failure.ending == Ending::Hangup) {
        return;
    }
    setCursor(con, platform::CursorShape::Hidden);
    // The report keeps the colours in force, unless they would hide it: the menu builds and
    // waits in blue on blue, and a failure there would print an invisible report.
    if ((con.screen.colour.fg & 15) == con.screen.colour.bg) {
        setColours(con, colour::kLightGrey, colour::kBlack);
    }
    if (failure.ending == Ending::Report) {
        lineEnd(con);
        std::string line = failure.message;
        std::string module(kModuleName);
        module.resize(8, ' ');
        line += " in module " + module + " at address " + failureAddress(failure.location);
        print(con, line, End::Line);
    } else {
        lineEnd(con);  // ends the "*Break*" line
    }
    if (con.platform.interactive()) {
        lineEnd(con);
        print(con, "Hit any key to return to system");
        // Any key ends the report, the menu's keys included.
        for (Trap trap : kTrapOrder) {
            disarm(con, trap);
        }
        present(con);
        con.platform.pause(kSettleMs);
        discardTypeAhead(con);
        waitKey(con);
        lineEnd(con);
    }
    present(con);
}

}  // namespace console
