#include "console/text_file.hpp"

#include <cassert>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <utility>

#include "console/console.hpp"
#include "console/failure.hpp"
#include "console/machine_requests.hpp"
#include "platform/files.hpp"

namespace console {

namespace {

using platform::FileError;

// Numbers count from 1 and the slots from 0: number 3 is con.files[2]. The range is only asserted,
// so callers must pass a valid number.
FileSlot& slotFor(Console& con, int number) {
    assert(number >= 1 && number <= static_cast<int>(con.files.size()));
    return con.files[static_cast<std::size_t>(number - 1)];
}

void failOn(FileError error, std::string_view name, const CallSite& where) {
    if (error == FileError::Interrupted) {
        throw Failure(Ending::Hangup, where);
    }
    if (error != FileError::None) {
        throw fileFailure(error, name, where);
    }
}

platform::DosPath resolve(Console& con, std::string_view name, const CallSite& where) {
    platform::DosPath resolved = platform::resolveDosName(name, con.platform.driveC());
    failOn(resolved.error, name, where);
    return resolved;
}

// A reader whose I/O error has stopped it shows that error rather than a clean end.
void failOnReadError(FileSlot& slot, const CallSite& where) {
    failOn(slot.reader->error(), slot.name, where);
}

FileSlot& readSlot(Console& con, int number) {
    FileSlot& slot = slotFor(con, number);
    assert(slot.mode == FileMode::Read && slot.reader);
    return slot;
}

}  // namespace

namespace {

// A line feed that follows no carriage return as the carriage return that ends a line, so
// that the field rule reads the lines of a file written with line feeds alone. The byte
// before a refill's first is the last of the one before.
void lineFeedsAsLineEnds(std::span<char> bytes, bool& afterReturn) {
    if (bytes.empty()) {
        return;
    }
    char* const begin = bytes.data();
    char* const end = begin + bytes.size();
    // The line feeds are found by memchr: a large field is passed over at its speed. A byte
    // turned into a carriage return here was a line feed, and does not count as a return.
    const char* turned = nullptr;
    for (char* at = begin;
         (at = static_cast<char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at))));
         ++at) {
        const bool afterItsReturn = at == begin ? afterReturn : at[-1] == '\r' && at - 1 != turned;
        if (!afterItsReturn) {
            *at = '\r';
            turned = at;
        }
    }
    afterReturn = end[-1] == '\r' && end - 1 != turned;
}

void openReading(Console& con, std::string_view name, int number, bool lineFeedEnds,
                 const CallSite& where) {
    FileSlot& slot = slotFor(con, number);
    assert(slot.mode == FileMode::Closed);
    const platform::DosPath path = resolve(con, name, where);
    FileError error = FileError::None;
    platform::FileReader file = platform::FileReader::openRegular(path, error);
    failOn(error, name, where);
    // The refill function must be copyable; the open file is shared with it.
    const long long size = file.size();
    auto shared = std::make_shared<platform::FileReader>(std::move(file));
    if (lineFeedEnds) {
        auto afterReturn = std::make_shared<bool>(false);
        slot.reader.emplace([shared, afterReturn](std::span<char> buffer, FileError& readError) {
            const long count = shared->read(buffer, readError);
            if (count > 0) {
                lineFeedsAsLineEnds(buffer.first(static_cast<std::size_t>(count)), *afterReturn);
            }
            return count;
        });
    } else {
        slot.reader.emplace([shared](std::span<char> buffer, FileError& readError) {
            return shared->read(buffer, readError);
        });
    }
    if (size >= 0) {
        slot.reader->expectSize(static_cast<std::size_t>(size));
    }
    slot.mode = FileMode::Read;
    slot.name = std::string(name);
}

}  // namespace

void openRead(Console& con, std::string_view name, int number, CallSite where) {
    openReading(con, name, number, false, where);
}

void openReadLines(Console& con, std::string_view name, int number, CallSite where) {
    openReading(con, name, number, true, where);
}

void openWrite(Console& con, std::string_view name, int number, platform::WriteOptions options,
               CallSite where) {
    FileSlot& slot = slotFor(con, number);
    assert(slot.mode == FileMode::Closed);
    const platform::DosPath path = resolve(con, name, where);
    FileError error = FileError::None;
    platform::SafeWriter writer = platform::SafeWriter::create(path, error, options);
    failOn(error, name, where);
    slot.writer = std::move(writer);
    slot.mode = FileMode::Write;
    slot.name = std::string(name);
}

bool atEnd(Console& con, int number, CallSite where) {
    FileSlot& slot = readSlot(con, number);
    bool ended = slot.reader->atEnd();
    if (ended) {
        failOnReadError(slot, where);
    }
    return ended;
}

std::string readField(Console& con, int number, CallSite where) {
    FileSlot& slot = readSlot(con, number);
    std::optional<std::string> field = readField(*slot.reader);
    // A field cut short by a read error is not delivered.
    failOnReadError(slot, where);
    if (!field) {
        throw Failure(message::kInputPastEnd, slot.name, where);
    }
    return std::move(*field);
}

void skipField(Console& con, int number, CallSite where) {
    FileSlot& slot = readSlot(con, number);
    const bool found = skipField(*slot.reader);
    failOnReadError(slot, where);
    if (!found) {
        throw Failure(message::kInputPastEnd, where);
    }
}

void writeText(Console& con, int number, std::string_view text, CallSite where) {
    FileSlot& slot = slotFor(con, number);
    assert(slot.mode == FileMode::Write);
    failOn(slot.writer.write(text), slot.name, where);
}

void writeLineEnd(Console& con, int number, CallSite where) {
    writeText(con, number, "\r\n", where);
}

void writeLine(Console& con, int number, std::string_view text, CallSite where) {
    writeText(con, number, text, where);
    writeText(con, number, "\r\n", where);
}

void closeFiles(Console& con, std::initializer_list<int> numbers, CallSite where) {
    for (int number : numbers) {
        FileSlot& slot = slotFor(con, number);
        FileMode mode = std::exchange(slot.mode, FileMode::Closed);
        const std::string name = std::exchange(slot.name, std::string());
        slot.reader.reset();
        if (mode == FileMode::Write) {
            // The slot is closed before the commit can fail, so nothing is left to abandon;
            // a writer that did not commit removes its temporary file when it goes.
            platform::SafeWriter writer = std::exchange(slot.writer, platform::SafeWriter{});
            failOn(writer.commit(), name, where);
        }
    }
}

void abandonFiles(Console& con) {
    for (FileSlot& slot : con.files) {
        if (slot.mode == FileMode::Write) {
            slot.writer.abandon();
        }
        slot.writer = platform::SafeWriter{};
        slot.reader.reset();
        slot.name.clear();
        slot.mode = FileMode::Closed;
    }
}

void replaceFile(Console& con, std::string_view from, std::string_view to, CallSite where) {
    const platform::DosPath source = resolve(con, from, where);
    const platform::DosPath target = resolve(con, to, where);
    bool sourceFailed = false;
    const FileError error = platform::replaceWithCopy(source.path, target.path, &sourceFailed);
    failOn(error, sourceFailed ? from : to, where);
    platform::removeFile(source.path, /*flush=*/false);
}

platform::FileStamp stampOf(Console& con, std::string_view name) {
    const platform::DosPath resolved = platform::resolveDosName(name, con.platform.driveC());
    return resolved.error == FileError::None ? platform::fileStamp(resolved.path)
                                             : platform::FileStamp{};
}

bool replaceIfUnchanged(Console& con, std::string_view from, const platform::FileStamp& fromStamp,
                        std::string_view to, const platform::FileStamp& toStamp, CallSite where) {
    const platform::DosPath source = resolve(con, from, where);
    const platform::DosPath target = resolve(con, to, where);
    // Held over the check and the replacement, so two runs cannot both pass the check.
    const platform::DriveCLock lock = holdSlots(con, to, where);
    FileError error = FileError::None;
    platform::FileReader reader = platform::FileReader::openRegular(source.path, error);
    if (error == FileError::FileNotFound) {
        return false;  // another run took the draft's name away
    }
    failOn(error, from, where);
    if (reader.stamp() != fromStamp || platform::fileStamp(target.path) != toStamp) {
        return false;
    }
    failOn(platform::replaceWithCopy(reader, target.path), to, where);
    reader.close();
    if (platform::fileStamp(source.path) == fromStamp) {
        platform::removeFile(source.path, /*flush=*/false);
    }
    return true;
}

void requireReplaceable(Console& con, std::string_view name, CallSite where) {
    if (platform::writeProtected(resolve(con, name, where).path)) {
        throw Failure(messageFor(FileError::AccessError), name, where);
    }
}

// Reports nothing, not even a bad name: showEnvironment calls this while an error is on its way
// out, and a new one would take its place.
void removeScratch(Console& con, std::string_view name) {
    const platform::DosPath resolved = platform::resolveDosName(name, con.platform.driveC());
    if (resolved.error == FileError::None) {
        platform::removeFile(resolved.path, /*flush=*/false);
    }
}

}  // namespace console
