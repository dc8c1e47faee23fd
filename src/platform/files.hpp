#pragma once
// Files on this machine: DOS names mapped onto paths, sequential reading, and writes that
// replace a file whole or not at all.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/disk_image.hpp"

namespace platform {

// The operating system's file errors, sorted into the kinds the program reports.
enum class FileError : std::uint8_t {
    None,
    FileNotFound,
    PathNotFound,
    AccessError,       // refused: a read-only file, a directory, no permission
    PermissionDenied,  // a read-only file system, a locked file
    TooManyFiles,
    DiskFull,          // no space, or a file-size limit
    DiskNotReady,
    MediaError,
    Locked,            // a disk image another program holds locked
    DeviceIo,          // anything else
};

FileError fileErrorFromErrno(int err);

struct DosPath {
    DosPath() = default;
    DosPath(std::filesystem::path at, FileError fault = FileError::None,
            std::optional<ImageName> inImage = std::nullopt)
        : path(std::move(at)), error(fault), image(std::move(inImage)) {}

    std::filesystem::path path;  // inside an image: drive C's name and the parts, for messages
    FileError error = FileError::None;
    std::optional<ImageName> image;  // set when drive C is a disk image and the name is on it
};

// Maps a DOS file name ("bootmenu.da$", "c:\config.sys", "C:AUTOEXEC.BAT") onto this machine:
// drive C is driveC, a name without a drive is relative to the working directory, backslashes
// separate directories, and each part that does not exist as written is looked up without
// regard to case. Another drive letter gives PathNotFound. When driveC names a disk image
// (see drive_c.hpp) a name on drive C is a name inside it; an image without a FAT file system
// where it points gives PathNotFound.
DosPath resolveDosName(std::string_view name, const std::filesystem::path& driveC);

class FileReader {
public:
    FileReader() = default;
    FileReader(FileReader&& other) noexcept;
    FileReader& operator=(FileReader&& other) noexcept;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    ~FileReader();

    static FileReader open(const std::filesystem::path& path, FileError& error);
    // A DOS name as resolved, on a directory or inside a disk image.
    static FileReader open(const DosPath& name, FileError& error);
    bool isOpen() const { return fd_ >= 0; }
    // Reads up to buffer.size() bytes; 0 at the end of the file, -1 on an error.
    long read(std::span<char> buffer, FileError& error);
    void close();

private:
    int fd_ = -1;
};

// Writes go to a temporary file beside the target. commit() flushes it to disk and renames it
// over the target; a writer destroyed or abandoned before commit() removes the temporary file
// and leaves the target exactly as it was. A target inside a disk image is written into a
// temporary file of the host and put into the image, locked, by commit().
struct ImageTarget;

class SafeWriter {
public:
    SafeWriter() = default;
    SafeWriter(SafeWriter&& other) noexcept;
    SafeWriter& operator=(SafeWriter&& other) noexcept;
    SafeWriter(const SafeWriter&) = delete;
    SafeWriter& operator=(const SafeWriter&) = delete;
    ~SafeWriter();

    // ownerOnly: the new file is readable and writable by its owner alone. Otherwise an
    // existing target keeps its permissions and a new one gets the usual ones.
    static SafeWriter create(const std::filesystem::path& target, FileError& error,
                             bool ownerOnly = false);
    static SafeWriter create(const DosPath& target, FileError& error, bool ownerOnly = false);
    bool isOpen() const { return fd_ >= 0; }
    FileError write(std::string_view bytes);
    FileError commit();
    void abandon();
    const std::filesystem::path& target() const { return target_; }

private:
    FileError flushBuffer();
    FileError commitToImage();

    int fd_ = -1;
    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::string buffer_;
    FileError pending_ = FileError::None;
    std::shared_ptr<ImageTarget> image_;  // set when the target is inside an image
};

FileError removeFile(const std::filesystem::path& path);
// Renames from over to in one step and makes the change durable.
FileError replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);
// The same for DOS names as resolved; both inside one image, or both on directories.
FileError removeFile(const DosPath& name);
FileError replaceFile(const DosPath& from, const DosPath& to);

}  // namespace platform
