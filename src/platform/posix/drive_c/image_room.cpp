// A file's size and the room left inside a disk image, read from its FAT in place: a switch
// compares sizes before bytes and checks the room for what it writes before writing any of it.

#include <string>

#include "platform/generic/dos_path_files.hpp"
#include "platform/posix/drive_c/image_access.hpp"

namespace platform {

std::optional<std::uint64_t> imageFileSize(const ImageName& name) {
    if (name.name.empty()) {
        return std::nullopt;
    }
    const posix::ReadingImage image(name.disk);
    if (image.error != FileError::None) {
        return std::nullopt;
    }
    const auto entry = posix::findEntry(image.file.fd, image.offset, name.name);
    if (!entry || entry->isDirectory()) {
        return std::nullopt;
    }
    return entry->size;
}

DiskRoom imageRoom(const ImageName& dir) {
    const posix::ReadingImage image(dir.disk);
    if (image.error != FileError::None) {
        return DiskRoom::unknown(image.error);
    }
    std::string why;
    const auto volume = posix::volumeOf(image.file.fd, image.offset, why);
    const auto room = volume ? volume->room() : std::nullopt;
    if (!room) {
        return DiskRoom::unknown(FileError::MediaError);
    }
    DiskRoom found;
    found.freeBytes = room->freeClusters * room->clusterBytes;
    found.unitBytes = room->clusterBytes;
    found.shortNames = true;
    // A subdirectory, and the root of FAT32, grow a cluster at a time like a file.
    if (dir.name.empty() && room->freeRootEntries) {
        found.freeEntries = *room->freeRootEntries;
    }
    return found;
}

}  // namespace platform
