// A copy that replaces its target whole, on any platform: the seam's reader and writer.

#include <string_view>
#include <vector>

#include "platform/files.hpp"

namespace platform {

namespace {

constexpr std::size_t kCopyChunk = 64 * 1024;

// The copy itself; reading tells, on a failure, whether it was the reading that failed.
FileError copyOver(FileReader& reader, const std::filesystem::path& to, bool& reading) {
    reading = false;
    FileError error = FileError::None;
    SafeWriter writer = SafeWriter::create(to, error);
    if (error != FileError::None) {
        return error;
    }
    std::vector<char> chunk(kCopyChunk);
    long n = 0;
    while ((n = reader.read(chunk, error)) > 0) {
        error = writer.write(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
        if (error != FileError::None) {
            return error;
        }
    }
    reading = n < 0;
    return n < 0 ? error : writer.commit();
}

}  // namespace

FileError replaceWithCopy(const std::filesystem::path& from, const std::filesystem::path& to,
                          bool* fromFailed) {
    bool ignored = false;
    bool& reading = fromFailed != nullptr ? *fromFailed : ignored;
    reading = true;
    FileError error = FileError::None;
    FileReader reader = FileReader::openRegular(from, error);
    if (error != FileError::None) {
        return error;
    }
    return copyOver(reader, to, reading);
}

FileError replaceWithCopy(FileReader& reader, const std::filesystem::path& to) {
    bool reading = false;
    return copyOver(reader, to, reading);
}

}  // namespace platform
