#pragma once
// What a DOS name inside a disk image (DosPath::image) needs of the platform, for the DosPath
// operations of files.hpp, which are written once in dos_path_files.cpp. FileReader and
// SafeWriter ask for theirs through their own openInImage and createInImage. A platform whose
// drive C is never an image (its resolveDosName sets no DosPath::image) refuses such a name.

#include "platform/files.hpp"

namespace platform {

bool isImageDirectory(const ImageName& name);
bool imageEntryExists(const ImageName& name);
// Whether the file has the DOS read-only mark, which keeps it from being replaced or deleted.
bool isImageFileReadOnly(const ImageName& name);
std::optional<std::uint64_t> imageFileSize(const ImageName& name);
// The room in a directory of the image: its FAT's free clusters, and its free entries where
// it is the fixed root of FAT12 or FAT16.
DiskRoom imageRoom(const ImageName& dir);
FileError removeImageFile(const ImageName& name);
// Both names in one image.
FileError renameImageFile(const ImageName& from, const ImageName& to);

}  // namespace platform
