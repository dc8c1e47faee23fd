#include "console/text_file.hpp"

#include <cassert>
#include <memory>
#include <utility>

#include "console/console.hpp"
#include "console/failure.hpp"
#include "platform/files.hpp"

namespace console {

namespace {

using platform::FileError;

FileSlot& slotFor(Console& con, int number) {
    assert(number >= 1 && number <= static_cast<int>(con.files.size()));
    return con.files[static_cast<std::size_t>(number - 1)];
}

void failOn(FileError error, std::string_view name, const Where& where) {
    if (error == FileError::Interrupted) {
        throw Failure(Ending::Hangup, where);
    }
    if (error != FileError::None) {
        throw fileFailure(error, name, where);
    }
}

platform::DosPath resolve(Console& con, std::string_view name, const Where& where) {
    platform::DosPath resolved = platform::resolveDosName(name, con.platform.driveC());
    failOn(resolved.error, name, where);
    return resolved;
}

// A reader whose I/O error has stopped it shows that error rather than a clean end.
void failOnReadError(FileSlot& slot, const Where& where) {
    failOn(slot.reader->error(), slot.name, where);
}

FileSlot& readSlot(Console& con, int number) {
    FileSlot& slot = slotFor(con, number);
    assert(slot.mode == FileMode::Read && slot.reader);
    return slot;
}

}  // namespace

void openRead(Console& con, std::string_view name, int number, Where where) {
    FileSlot& slot = slotFor(con, number);
    assert(slot.mode == FileMode::Closed);
    const platform::DosPath path = resolve(con, name, where);
    FileError error = FileError::None;
    platform::FileReader file = platform::FileReader::openRegular(path, error);
    failOn(error, name, where);
    // The refill function must be copyable; the open file is shared with it.
    const long long size = file.size();
    auto shared = std::make_shared<platform::FileReader>(std::move(file));
    slot.reader.emplace([shared](std::span<char> buffer, FileError& readError) {
        return shared->read(buffer, readError);
    });
    if (size >= 0) {
        slot.reader->expectSize(static_cast<std::size_t>(size));
    }
    slot.mode = FileMode::Read;
    slot.name = std::string(name);
}

void openWrite(Console& con, std::string_view name, int number, platform::WriteOptions options,
               Where where) {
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

bool atEnd(Console& con, int number, Where where) {
    FileSlot& slot = readSlot(con, number);
    bool ended = slot.reader->atEnd();
    if (ended) {
        failOnReadError(slot, where);
    }
    return ended;
}

std::string readField(Console& con, int number, Where where) {
    FileSlot& slot = readSlot(con, number);
    std::optional<std::string> field = readField(*slot.reader);
    // A field cut short by a read error is not delivered.
    failOnReadError(slot, where);
    if (!field) {
        throw Failure(message::kInputPastEnd, slot.name, where);
    }
    return std::move(*field);
}

void skipField(Console& con, int number, Where where) {
    FileSlot& slot = readSlot(con, number);
    const bool found = skipField(*slot.reader);
    failOnReadError(slot, where);
    if (!found) {
        throw Failure(message::kInputPastEnd, where);
    }
}

void writeText(Console& con, int number, std::string_view text, Where where) {
    FileSlot& slot = slotFor(con, number);
    assert(slot.mode == FileMode::Write);
    failOn(slot.writer.write(text), slot.name, where);
}

void writeLineEnd(Console& con, int number, Where where) {
    writeText(con, number, "\r\n", where);
}

void writeLine(Console& con, int number, std::string_view text, Where where) {
    writeText(con, number, text, where);
    writeText(con, number, "\r\n", where);
}

void closeFiles(Console& con, std::initializer_list<int> numbers, Where where) {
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

void replaceFile(Console& con, std::string_view from, std::string_view to, Where where) {
    const platform::DosPath source = resolve(con, from, where);
    const platform::DosPath target = resolve(con, to, where);
    bool sourceFailed = false;
    const FileError error = platform::replaceWithCopy(source.path, target.path, &sourceFailed);
    failOn(error, sourceFailed ? from : to, where);
    platform::removeFile(source.path, /*flush=*/false);
}

void requireReplaceable(Console& con, std::string_view name, Where where) {
    if (platform::writeProtected(resolve(con, name, where).path)) {
        throw Failure(messageFor(FileError::AccessError), name, where);
    }
}

void removeScratch(Console& con, std::string_view name) {
    const platform::DosPath resolved = platform::resolveDosName(name, con.platform.driveC());
    if (resolved.error == FileError::None) {
        platform::removeFile(resolved.path, /*flush=*/false);
    }
}

}  // namespace console
