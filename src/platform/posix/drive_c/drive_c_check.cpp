// Whether the drive C a run names is one, and if not, why: a directory, or a disk image (a
// file, a block device, a virtual disk) with a FAT file system where the name points.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/posix/drive_c/block_device.hpp"
#include "platform/posix/drive_c/drive_c.hpp"
#include "platform/process.hpp"

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string errnoWords(int err) {
    if (err == ENOENT || err == ENOTDIR) {
        return "no such file or directory";
    }
    std::string words = std::strerror(err);
    if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z') {
        words[0] = static_cast<char>(words[0] - 'A' + 'a');
    }
    return words;
}

// The image named (a file or device, with or without ":N") and its FAT file system.
DriveCCheck checkImage(const fs::path& named) {
    const ImageLookup image = findDiskImage(named);
    switch (image.error) {
        case FileError::None:
            return {};
        case FileError::PathNotFound:
            return {image.why.empty() ? "not a FAT file system" : image.why};
        case FileError::AccessError:
        case FileError::PermissionDenied:
            return {"permission denied"};
        case FileError::MediaError:
            return {"not a disk image qemu-img can read"};
        case FileError::DiskNotReady:
            return {"a virtual disk needs qemu-img, which is not installed"};
        default:
            return {"cannot be read"};
    }
}

}  // namespace

DriveCCheck checkDriveC(const fs::path& driveC) {
    const fs::path named = driveC.empty() ? fs::path(".") : driveC;
    struct stat st {};
    if (::stat(named.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            return ::access(named.c_str(), R_OK | X_OK) == 0 ? DriveCCheck{}
                                                             : DriveCCheck{"permission denied"};
        }
        if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) {
            return {"not a directory or a disk image"};
        }
        return checkImage(named);
    }
    const int err = errno;
    // "disk.img:N": partition N of the image before the colon.
    const std::string name = named.string();
    const std::size_t colon = name.rfind(':');
    if (colon != std::string::npos && colon > 0 && colon + 1 < name.size() &&
        name.find_first_not_of("0123456789", colon + 1) == std::string::npos &&
        posix::isDiskFile(name.substr(0, colon))) {
        const std::string number = name.substr(colon + 1);
        if (number.size() != 1 || number[0] < '1' || number[0] > '4') {
            return {"a partition number is 1 to 4", true};
        }
        return checkImage(named);
    }
    return {errnoWords(err)};
}

}  // namespace platform
