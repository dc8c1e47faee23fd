// Drive C on Windows is the system's drive C, a directory: resolveDosName never gives a name
// inside a disk image (mtools, which reads images, is a program of POSIX systems). The image
// operations the built-in interpreter may ask for answer as for an image that is not there.

#include "platform/drive_c.hpp"

namespace platform {

bool isImageDirectory(const ImageName&) {
    return false;
}

bool imageEntryExists(const ImageName&) {
    return false;
}

bool isImageFileReadOnly(const ImageName&) {
    return false;
}

FileError removeImageFile(const ImageName&) {
    return FileError::PathNotFound;
}

FileError renameImageFile(const ImageName&, const ImageName&) {
    return FileError::PathNotFound;
}

}  // namespace platform
