// What the files of drive C inside a disk image share (image_access.hpp).

#include "platform/posix/drive_c/image_access.hpp"

#include "platform/posix/drive_c/file_bytes.hpp"
#include "platform/posix/file_handle.hpp"

namespace platform::posix {

// Gives the code that works inside a disk image two ways in: reads go to the FAT through a
// FatVolume opened over readAt, and changes go through mtools programs run on the descriptor and
// offset of the locked image. A lookup or listing opens the volume anew, so no volume is carried
// over an mtools run. Names are split and joined as plain text, an empty directory standing for
// the root.
FileError readAt(int fd, std::uint64_t at, std::span<std::uint8_t> bytes) {
    int error = 0;
    if (readFullyAt(fd, at, bytes.data(), bytes.size(), error) == bytes.size()) {
        return FileError::None;
    }
    // Shorter than it says: no file system.
    return error != 0 ? fileErrorFromErrno(error) : FileError::PathNotFound;
}

std::string joinName(std::string_view dir, std::string_view base) {
    return dir.empty() ? std::string(base) : std::string(dir) + "/" + std::string(base);
}

// "A/B/C.SYS" gives "A/B", and a name without a slash gives an empty view. The view points into
// name's text, which must outlive it.
std::string_view parentOf(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : name.substr(0, slash);
}

std::string_view baseOf(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

ToolResult runOn(const ImageWriteLock& lock, const ToolCall& call) {
    return runMtools(ToolImage{lock.fd(), lock.disk().offset}, call);
}

std::optional<FatVolume> volumeOf(int fd, std::uint64_t offset, std::string& why) {
    return FatVolume::open(
        [fd](std::uint64_t at, std::span<std::uint8_t> bytes) {
            return readAt(fd, at, bytes) == FileError::None;
        },
        offset, why);
}

// An empty result stands for a volume that does not open as well as for a name that is not there;
// the reason is dropped.
std::optional<FatEntry> findEntry(int fd, std::uint64_t offset, std::string_view name) {
    std::string why;
    const auto volume = volumeOf(fd, offset, why);
    return volume ? volume->find(name) : std::nullopt;
}

std::vector<std::string> listNames(const ImageWriteLock& lock, std::string_view dir,
                                   FileError& error) {
    std::vector<std::string> names;
    std::string why;
    const auto volume = volumeOf(lock.fd(), lock.disk().offset, why);
    const auto entries = volume ? volume->list(dir) : std::nullopt;
    if (!entries) {
        error = FileError::MediaError;
        return names;
    }
    error = FileError::None;
    for (const auto& entry : *entries) {
        // A FAT name cannot contain a slash, so the ending marks a directory without doubt.
        names.push_back(entry.name + (entry.isDirectory() ? "/" : ""));
    }
    return names;
}

FileError renameEntry(const ImageWriteLock& lock, const std::string& from, const std::string& to) {
    // -D o: an existing entry of the new name is replaced by the renamed file.
    const auto renamed = runOn(lock, ToolCall{"mren", {"-D", "o", toolName(from), toolName(to)}});
    return renamed.ok() ? FileError::None : toolError(renamed);
}

// The result is ignored on purpose: callers clean up with this, and the name may not exist.
void removeQuietly(const ImageWriteLock& lock, const std::string& name) {
    runOn(lock, ToolCall{"mdel", {toolName(name)}});
}

}  // namespace platform::posix
