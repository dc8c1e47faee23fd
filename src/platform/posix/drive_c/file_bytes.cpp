// A file's bytes at an offset (file_bytes.hpp).

#include "platform/posix/drive_c/file_bytes.hpp"

#include <unistd.h>

#include <cerrno>

namespace platform::posix {

// Moves whole blocks at given offsets by repeating pread and pwrite until the count is met, so
// that a short transfer or a signal is not taken for the end. bytesAt builds on the read loop, and
// littleEndian decodes numbers from a string of such bytes. The offset travels with each call, so
// the descriptor's own position is neither used nor moved.
std::size_t readFullyAt(int fd, std::uint64_t at, void* bytes, std::size_t size, int& error) {
    auto* to = static_cast<char*>(bytes);
    std::size_t done = 0;
    error = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, to + done, size - done, static_cast<off_t>(at + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = errno;
            break;
        }
        // End of the file: error stays 0, which is how a caller tells a short file from a failed
        // read.
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool writeFullyAt(int fd, std::uint64_t at, const void* bytes, std::size_t size) {
    const auto* from = static_cast<const char*>(bytes);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, from + done, size - done, static_cast<off_t>(at + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string bytesAt(int fd, std::uint64_t at, std::size_t size) {
    std::string bytes(size, '\0');
    int error = 0;
    // The errno is dropped here; a string shorter than size is the one sign of a short read.
    bytes.resize(readFullyAt(fd, at, bytes.data(), size, error));
    return bytes;
}

std::uint64_t littleEndian(const std::string& bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    // Goes from the highest byte down: the bytes 34 12 with width 2 give 0x12, then 0x1234.
    for (std::size_t i = width; i-- > 0;) {
        value =
            (value << 8) | (at + i < bytes.size() ? static_cast<unsigned char>(bytes[at + i]) : 0);
    }
    return value;
}

}  // namespace platform::posix
