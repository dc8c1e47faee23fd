#include "console/text_file.hpp"

#include <cassert>
#include <memory>
#include <utility>

#include "console/failure.hpp"
#include "platform/files.hpp"

namespace console {

namespace {

using platform::FileError;

FileSlot& slotFor(Console& con, int number) {
    assert(number >= 1 && number <= static_cast<int>(con.files.size()));
    return con.files[static_cast<std::size_t>(number - 1)];
}

void failOn(FileError error, const Where& where) {
    if (error != FileError::None) {
        throw Failure(messageFor(error), where);
    }
}

std::filesystem::path resolve(Console& con, std::string_view name,
                              const Where& where) {
    platform::DosPath resolved = platform::resolveDosName(name, con.platform.driveC());
    failOn(resolved.error, where);
    return resolved.path;
}

// A reader whose I/O error has stopped it shows that error rather than a clean end.
void failOnReadError(FileSlot& slot, const Where& where) {
    failOn(slot.reader->error(), where);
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
    std::filesystem::path path = resolve(con, name, where);
    FileError error = FileError::None;
    platform::FileReader file = platform::FileReader::open(path, error);
    failOn(error, where);
    // The refill function must be copyable; the open file is shared with it.
    auto shared = std::make_shared<platform::FileReader>(std::move(file));
    slot.reader.emplace([shared](std::span<char> buffer, FileError& readError) {
        return shared->read(buffer, readError);
    });
    std::error_code sizeError;
    if (const auto size = std::filesystem::file_size(path, sizeError); !sizeError) {
        slot.reader->expectSize(static_cast<std::size_t>(size));
    }
    slot.mode = FileMode::Read;
    slot.name = std::string(name);
}

void openWrite(Console& con, std::string_view name, int number, bool ownerOnly,
               Where where) {
    FileSlot& slot = slotFor(con, number);
    assert(slot.mode == FileMode::Closed);
    std::filesystem::path path = resolve(con, name, where);
    FileError error = FileError::None;
    platform::SafeWriter writer = platform::SafeWriter::create(path, error, ownerOnly);
    failOn(error, where);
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
        throw Failure(message::kInputPastEnd, where);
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
    failOn(slot.writer.write(text), where);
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
        slot.name.clear();
        slot.reader.reset();
        if (mode == FileMode::Write) {
            // The slot is closed before the commit can fail, so nothing is left to abandon;
            // a writer that did not commit removes its temporary file when it goes.
            platform::SafeWriter writer = std::exchange(slot.writer, platform::SafeWriter{});
            failOn(writer.commit(), where);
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

void replaceFile(Console& con, std::string_view from, std::string_view to,
                 Where where) {
    std::filesystem::path source = resolve(con, from, where);
    std::filesystem::path target = resolve(con, to, where);
    failOn(platform::replaceFile(source, target), where);
}

}  // namespace console
