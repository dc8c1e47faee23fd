// The parts of the file layer that are the same on every platform: moving the open files,
// the write buffer, committing in turn and waiting for another run's lock. Opening, reading,
// flushing and replacing are each platform's own.

#include <chrono>
#include <string_view>
#include <utility>

#include "platform/files.hpp"
#include "platform/stop_request.hpp"

namespace platform {

namespace {
constexpr std::size_t kWriteBuffer = 64 * 1024;  // bytes gathered before they are written
constexpr int kLockRetryMs = 50;
}  // namespace

FileReader::FileReader(FileReader&& other) noexcept : handle_(std::move(other.handle_)) {}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
    if (this != &other) {
        // The file held so far is closed before its handle is overwritten; without the self check,
        // moving a reader onto itself would close its own file.
        close();
        handle_ = std::move(other.handle_);
    }
    return *this;
}

FileReader::~FileReader() {
    close();
}

// The source is left with empty names, an empty buffer and staged_ false, because its destructor
// still calls abandon(), which must not touch the file that now belongs to this writer.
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

// The first failed flush stays in pending_ and is the answer to every later write. A writer
// without a handle reports the error it was refused with, or DeviceIo if none was stored.
FileError SafeWriter::write(std::string_view bytes) {
    if (!handle_) {
        return pending_ != FileError::None ? pending_ : FileError::DeviceIo;
    }
    if (pending_ != FileError::None) {
        return pending_;
    }
    buffer_.append(bytes);
    if (buffer_.size() >= kWriteBuffer) {
        pending_ = flushBuffer();
    }
    return pending_;
}

// Stops at the first failure, and files already committed stay in place: if the second of three
// fails, inPlace is {0}, failed is 1, and writers 1 and 2 are abandoned. On success failed equals
// the number of writers.
FileError commitInTurn(std::span<SafeWriter> writers, std::size_t& failed,
                       std::vector<std::size_t>& inPlace) {
    failed = writers.size();
    inPlace.clear();
    for (std::size_t i = 0; i < writers.size(); ++i) {
        const FileError error = writers[i].commit();
        if (error == FileError::None) {
            inPlace.push_back(i);
        } else {
            failed = i;
            for (std::size_t rest = i; rest < writers.size(); ++rest) {
                writers[rest].abandon();
            }
            return error;
        }
    }
    return FileError::None;
}

// attempt returns true while the lock is busy and false once it is settled, with the result in its
// argument. The deadline is tested after an attempt, so even a wait of 0 tries once; with 120 ms,
// quick attempts fall at about 0, 50, 100 and 150 ms before Locked is returned.
FileError waitWhileBusy(int waitMs, void (*notice)(void*), void* context,
                        const std::function<bool(FileError&)>& attempt) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    bool told = false;
    for (;;) {
        FileError error = FileError::None;
        if (!attempt(error)) {
            return error;
        }
        if (std::chrono::steady_clock::now() >= until) {
            return FileError::Locked;
        }
        if (!told && notice != nullptr) {
            notice(context);
        }
        told = true;
        if (!pauseUnlessStopped(kLockRetryMs)) {
            return FileError::Interrupted;
        }
    }
}

}  // namespace platform
