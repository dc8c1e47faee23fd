/*
 * Finds the slot whose two files equal the start-up files on drive C. The start-up files' names
 * and sizes are taken once, then each slot is tried in ascending order until one matches, and
 * contents are read only where both sizes agree. DOS names are resolved through the console before
 * a file is touched. A missing file is an ordinary answer when a size or a whole content is asked
 * for, but a failure once a comparison has begun; other errors are thrown as console failures.
 */
#include "switching/active_slot.hpp"

#include <algorithm>
#include <vector>

#include "console/failure.hpp"
#include "console/machine_requests.hpp"
#include "platform/files.hpp"
#include "slots/slots.hpp"
#include "switching/startup_names.hpp"

namespace switching {

using platform::FileError;

namespace {

// The piece a comparison reads of each file at a time, on the heap: the stack may be small.
constexpr std::size_t kPiece = 64 * 1024;

platform::FileReader openForReading(console::Console& con, const std::string& name) {
    const platform::DosPath path = console::resolveName(con, name);
    FileError error = path.error;
    platform::FileReader reader;
    // An error from resolving the name skips the open and reaches the same throw as one from
    // opening.
    if (error == FileError::None) {
        reader = platform::FileReader::openRegular(path, error);
    }
    if (error != FileError::None) {
        throw console::fileFailure(error, name);
    }
    return reader;
}

// Fills buffer from reader as far as the file goes; the count read.
std::size_t readPiece(platform::FileReader& reader, std::span<char> buffer,
                      const std::string& name) {
    std::size_t filled = 0;
    FileError error = FileError::None;
    // A read may return less than asked. Filling the buffer keeps the pieces of two files aligned,
    // and makes a short count mean the end of the file.
    while (filled < buffer.size()) {
        const long n = reader.read(buffer.subspan(filled), error);
        if (n < 0) {
            throw console::fileFailure(error, name);
        }
        if (n == 0) {
            break;
        }
        filled += static_cast<std::size_t>(n);
    }
    return filled;
}

}  // namespace

std::optional<std::string> readDosFile(console::Console& con, const std::string& name) {
    const platform::DosPath path = console::resolveName(con, name);
    FileError error = path.error;
    platform::FileReader reader;
    if (error == FileError::None) {
        reader = platform::FileReader::openRegular(path, error);
    }
    if (error == FileError::FileNotFound || error == FileError::PathNotFound) {
        return std::nullopt;
    }
    std::string bytes;
    std::vector<char> chunk(kPiece);
    long n = 0;
    // An error left from resolving or opening keeps this loop from starting, and one set by a read
    // ends it; both are thrown below.
    while (error == FileError::None && (n = reader.read(chunk, error)) > 0) {
        bytes.append(chunk.data(), static_cast<std::size_t>(n));
    }
    if (error != FileError::None) {
        throw console::fileFailure(error, name);
    }
    return bytes;
}

std::optional<std::uint64_t> dosFileSize(console::Console& con, const std::string& name) {
    const platform::DosPath path = console::resolveName(con, name);
    if (path.error == FileError::FileNotFound || path.error == FileError::PathNotFound) {
        return std::nullopt;
    }
    if (const auto size = platform::regularFileSize(path)) {
        return size;
    }
    // Gone, or no regular file: opening says which, and why it cannot be read.
    FileError error = path.error;
    if (error == FileError::None) {
        // Opened only for the error it sets; the reader is dropped at once.
        platform::FileReader::openRegular(path, error);
    }
    if (error == FileError::FileNotFound || error == FileError::PathNotFound) {
        return std::nullopt;
    }
    // An open that succeeds although no size could be told is reported as NotRegular.
    throw console::fileFailure(error == FileError::None ? FileError::NotRegular : error, name);
}

bool sameBytes(console::Console& con, const std::string& a, const std::string& b,
               std::uint64_t size) {
    platform::FileReader first = openForReading(con, a);
    platform::FileReader second = openForReading(con, b);
    // Either may have changed since its size was taken.
    if (first.size() != static_cast<long long>(size) ||
        second.size() != static_cast<long long>(size)) {
        return false;
    }
    std::vector<char> left(kPiece);
    std::vector<char> right(kPiece);
    for (;;) {
        const std::size_t n = readPiece(first, left, a);
        const std::size_t m = readPiece(second, right, b);
        // The counts are compared first, so std::equal looks only at bytes read in this round, not
        // at leftovers of the round before.
        if (n != m || !std::equal(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(n),
                                  right.begin())) {
            return false;
        }
        // A short piece is the last one: files of 150000 bytes compare as 65536, 65536 and 18928.
        // At exactly 65536 bytes a second round reads 0 from both and ends here.
        if (n < kPiece) {
            return true;
        }
    }
}

StartupFiles readStartupFiles(console::Console& con) {
    const StartupNames names = startupNames(con);
    // The names are kept beside the sizes, so a later comparison opens the same files that were
    // measured.
    return StartupFiles{dosFileSize(con, names.batch), dosFileSize(con, names.config), names.batch,
                        names.config};
}

bool isActiveSlot(console::Console& con, int slot, const StartupFiles& now) {
    // Needed before the sizes are compared: two empty optionals are equal, so a missing start-up
    // file would match a slot's missing file, and its size would then be dereferenced.
    if (!now.autoexec || !now.config) {
        return false;
    }
    const std::string batch = slots::batchFileName(slot);
    const std::string config = slots::configFileName(slot);
    // Sizes first: a slot of other sizes is never read.
    if (dosFileSize(con, batch) != now.autoexec || dosFileSize(con, config) != now.config) {
        return false;
    }
    return sameBytes(con, batch, now.autoexecName, *now.autoexec) &&
           sameBytes(con, config, now.configName, *now.config);
}

int slotInForce(console::Console& con) {
    const StartupFiles now = readStartupFiles(con);
    for (int slot = 1; slot <= slots::kSlotCount; ++slot) {
        // A slot file that is there but cannot be read throws out of the search, so later slots
        // are not tried.
        if (isActiveSlot(con, slot, now)) {
            return slot;
        }
    }
    return 0;
}

}  // namespace switching
