// Drive C of a platform without a drive_c/ folder of its own is a directory, never a disk
// image: its resolveDosName sets no DosPath::image, and a name said to be inside one is
// refused.

#include "platform/files.hpp"
#include "platform/generic/dos_path_files.hpp"

namespace platform {

bool isImageDirectory(const ImageName&) {
    return false;
}

bool imageEntryExists(const ImageName&) {
    return false;
}

std::optional<std::uint64_t> imageFileSize(const ImageName&) {
    return std::nullopt;
}

DiskRoom imageRoom(const ImageName&) {
    return DiskRoom::unknown(FileError::PathNotFound);
}

bool isImageFileReadOnly(const ImageName&) {
    return false;
}

FileReader FileReader::openInImage(const ImageName&, FileError& error) {
    error = FileError::PathNotFound;
    return {};
}

SafeWriter SafeWriter::createInImage(const DosPath&, FileError& error) {
    error = FileError::PathNotFound;
    SafeWriter refused;
    refused.pending_ = error;
    return refused;
}

FileError removeImageFile(const ImageName&) {
    return FileError::PathNotFound;
}

FileError renameImageFile(const ImageName&, const ImageName&) {
    return FileError::PathNotFound;
}

}  // namespace platform
