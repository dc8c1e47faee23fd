#pragma once
// What the files of drive C inside a disk image share: the image read in place, its names
// split and joined, and the mtools runs on the image held for writing. Only the files of this
// folder use it.

#include <unistd.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "disk/fat_volume.hpp"
#include "platform/posix/drive_c/drive_c.hpp"
#include "platform/posix/drive_c/mtools.hpp"

namespace platform::posix {

// A descriptor closed when it goes.
struct OpenFd {
    int fd = -1;
    OpenFd() = default;
    explicit OpenFd(int from) : fd(from) {}
    OpenFd(const OpenFd&) = delete;
    OpenFd& operator=(const OpenFd&) = delete;
    ~OpenFd() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// Fills bytes from fd at the offset at; PathNotFound when the file is shorter.
FileError readAt(int fd, std::uint64_t at, std::span<std::uint8_t> bytes);

// Names inside the image: "DIR/NAME" of dir and base, and the two parts of one.
std::string joinName(std::string_view dir, std::string_view base);
std::string_view parentOf(std::string_view name);
std::string_view baseOf(std::string_view name);

// An mtools program on the image the lock holds.
ToolResult runOn(const ImageWriteLock& lock, const ToolCall& call);

// The image opened for reading alone, without a lock: a reader's runs get it.
struct ReadingImage {
    OpenFd file;
    std::uint64_t offset = 0;
    FileError error = FileError::None;
    explicit ReadingImage(const DiskImage& disk) : offset(disk.offset) {
        error = openImageFile(disk, false, file.fd);
    }
    ToolResult run(const ToolCall& call) const {
        return runMtools(ToolImage{file.fd, offset}, call);
    }
};

// The file system of an image open at fd, read in place.
std::optional<FatVolume> volumeOf(int fd, std::uint64_t offset, std::string& why);
std::optional<FatEntry> findEntry(int fd, std::uint64_t offset, std::string_view name);

// The names in dir, without their directory; a subdirectory ends in "/".
std::vector<std::string> listNames(const ImageWriteLock& lock, std::string_view dir,
                                   FileError& error);

// -D o: an existing entry of the new name is replaced by the renamed file.
FileError renameEntry(const ImageWriteLock& lock, const std::string& from, const std::string& to);
void removeQuietly(const ImageWriteLock& lock, const std::string& name);

// The lock, the file system and the programs a change to the image needs; a refusal gets its
// line for the user (image_files.cpp).
ImageWriteLock holdForChange(const DiskImage& disk, std::initializer_list<const char*> tools,
                             FileError& error);

// After a replacement in an image found sound before it: the image, as this program left it,
// is not checked again (image_check.cpp).
void keepSoundAfterOwnWrite(const ImageWriteLock& lock);

// What finishing found of the name itself in its directory's listing.
enum class Found : std::uint8_t { Nothing, File, Directory };

// What a listing of the name's directory shows of the name itself.
Found lookFor(const std::vector<std::string>& names, const ImageName& name);

// finishInterruptedReplacement on a listing of the directory already made (image_recovery.cpp).
// done, when given, receives a line for the user when anything was finished or removed.
FileError finishFrom(const std::vector<std::string>& names, const ImageName& name,
                     const ImageWriteLock& lock, Found& found, std::string* done = nullptr);

}  // namespace platform::posix
