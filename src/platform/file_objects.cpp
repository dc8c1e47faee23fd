// The parts of the file layer that are the same on every platform: moving the open files
// and the write buffer. Opening, reading, flushing and replacing are each platform's own.

#include <string_view>
#include <utility>

#include "platform/files.hpp"

namespace platform {

namespace {
constexpr std::size_t kWriteBuffer = 64 * 1024;  // bytes gathered before they are written
}  // namespace

FileReader::FileReader(FileReader&& other) noexcept : handle_(std::move(other.handle_)) {}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
    if (this != &other) {
        // The file held so far is closed first; the self-check keeps an object assigned to itself
        // from closing its own file.
        close();
        handle_ = std::move(other.handle_);
    }
    return *this;
}

FileReader::~FileReader() {
    close();
}

// std::exchange leaves the source's names and buffer surely empty, where a plain move leaves them
// unspecified. With its handle null, a later write to the source is refused.
SafeWriter::SafeWriter(SafeWriter&& other) noexcept
    : handle_(std::move(other.handle_)),
      dir_(std::move(other.dir_)),
      target_(std::exchange(other.target_, {})),
      temp_(std::exchange(other.temp_, {})),
      buffer_(std::exchange(other.buffer_, {})),
      pending_(other.pending_),
      flush_(other.flush_),
      staged_(std::exchange(other.staged_, false)),
      image_(std::exchange(other.image_, {})) {}

SafeWriter& SafeWriter::operator=(SafeWriter&& other) noexcept {
    if (this != &other) {
        abandon();
        handle_ = std::move(other.handle_);
        dir_ = std::move(other.dir_);
        target_ = std::exchange(other.target_, {});
        temp_ = std::exchange(other.temp_, {});
        buffer_ = std::exchange(other.buffer_, {});
        pending_ = other.pending_;
        flush_ = other.flush_;
        staged_ = std::exchange(other.staged_, false);
        image_ = std::exchange(other.image_, {});
    }
    return *this;
}

SafeWriter::~SafeWriter() {
    abandon();
}

FileError SafeWriter::write(std::string_view bytes) {
    if (!handle_) {
        return pending_ != FileError::None ? pending_ : FileError::DeviceIo;
    }
    // A failed flush sticks: later writes return the same error and buffer nothing.
    if (pending_ != FileError::None) {
        return pending_;
    }
    buffer_.append(bytes);
    // The bytes are appended before the test, so 65,000 buffered plus 1,000 new flush as 66,000.
    // None may mean the bytes are only buffered.
    if (buffer_.size() >= kWriteBuffer) {
        pending_ = flushBuffer();
    }
    return pending_;
}

}  // namespace platform
