// Drive C inside a disk image: the image file opened (the one place that opens it), and its
// FAT file system found, at the start of the image or in a partition of its table.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "disk/partition_table.hpp"
#include "dos/dos_name.hpp"
#include "platform/posix/drive_c/block_device.hpp"
#include "platform/posix/drive_c/drive_c.hpp"
#include "platform/posix/drive_c/image_access.hpp"
#include "platform/posix/drive_c/virtual_disk.hpp"
#include "platform/posix/file_handle.hpp"

namespace platform {

namespace fs = std::filesystem;
using posix::joinName;
using posix::OpenFd;
using posix::readAt;

namespace {

// The partitions of a table that are in use, as "2" or "partitions 1 and 3".
std::string usedPartitions(const std::array<Partition, 4>& table) {
    std::vector<int> used;
    for (int n = 1; n <= 4; ++n) {
        const Partition& p = table[static_cast<std::size_t>(n - 1)];
        if (p.type != 0 && p.sectors != 0 && p.firstSector != 0) {
            used.push_back(n);
        }
    }
    if (used.empty() || used.back() == static_cast<int>(used.size())) {
        return std::to_string(used.size());
    }
    std::string list = "partitions";
    for (std::size_t i = 0; i < used.size(); ++i) {
        list += (i == 0 ? " " : i + 1 == used.size() ? " and " : ", ") + std::to_string(used[i]);
    }
    return list;
}

// Where the FAT file system of the image starts. why: what the image holds instead, when it
// holds none where the name points.
FileError locateFileSystem(const ImageChoice& choice, std::uint64_t& offset, std::string& why) {
    OpenFd image;
    const FileError opened = openImageFile(DiskImage{choice.file, 0}, false, image.fd);
    if (opened != FileError::None) {
        return opened;
    }
    Sector first{};
    FileError error = readAt(image.fd, 0, first);
    if (error == FileError::PathNotFound) {
        why = "not a FAT file system (shorter than one sector)";
    }
    if (error != FileError::None) {
        return error;
    }
    const std::string part = "partition " + std::to_string(choice.partition);
    if (choice.partition == 0 && isFatBootSector(first)) {
        offset = 0;
        return FileError::None;
    }
    const auto table = partitionTable(first);
    if (!table) {
        why = isFatBootSector(first) ? "a floppy image has no partitions" : "not a FAT file system";
        return FileError::PathNotFound;
    }
    const int chosen = choosePartition(*table, choice.partition);
    if (chosen == 0 && isFatBootSector(first)) {
        // A boot sector's code can read as a table of partitions, none of them in use.
        why = "a floppy image has no partitions";
        return FileError::PathNotFound;
    }
    if (chosen == 0) {
        why = choice.partition == 0
                  ? "no FAT partition (the disk has " + usedPartitions(*table) + ")"
                  : part + ": the disk has " + usedPartitions(*table);
        return FileError::PathNotFound;
    }
    Sector boot{};
    const std::uint64_t at =
        std::uint64_t{(*table)[static_cast<std::size_t>(chosen - 1)].firstSector} * kSectorSize;
    if (readAt(image.fd, at, boot) == FileError::None && isFatBootSector(boot)) {
        offset = at;
        return FileError::None;
    }
    why = "partition " + std::to_string(chosen) + ": not a FAT file system";
    return FileError::PathNotFound;
}

}  // namespace

FileError openImageFile(const DiskImage& disk, bool forWriting, int& fd) {
    fd = -1;
    int opened;
    do {
        opened = ::open(disk.file.c_str(), (forWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    } while (opened < 0 && errno == EINTR);
    struct stat st {};
    if (opened < 0) {
        const int err = errno;
        if (forWriting && (err == EACCES || err == EPERM) && ::stat(disk.file.c_str(), &st) == 0 &&
            (st.st_mode & 0222) == 0) {
            return FileError::AccessError;
        }
        return fileErrorFromErrno(err);
    }
    OpenFd image(opened);
    if (::fstat(image.fd, &st) != 0) {
        return fileErrorFromErrno(errno);
    }
    // A disk is an image file or a block device (a card, a stick: block_device.hpp).
    if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) {
        return FileError::AccessError;
    }
    // As a start-up file is: no write permission in its mode is read-only, even for root.
    if (forWriting && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) {
        return FileError::AccessError;
    }
    fd = std::exchange(image.fd, -1);
    return FileError::None;
}

ImageLookup findDiskImage(const fs::path& driveC) {
    ImageLookup lookup;
    // A block device is a disk as an image file is (block_device.hpp).
    auto choice = splitImageName(driveC.string(), posix::isDiskFile);
    if (!choice) {
        return lookup;
    }
    lookup.isImage = true;
    // A virtual disk is read and written through its raw copy (virtual_disk.hpp).
    const fs::path named = choice->file;
    lookup.error = posix::rawViewOf(choice->file);
    lookup.disk.file = choice->file;
    if (lookup.error == FileError::None) {
        lookup.error = locateFileSystem(*choice, lookup.disk.offset, lookup.why);
    }
    if (lookup.error == FileError::AccessError && posix::isBlockDevice(named)) {
        posix::explainDeviceAccess(named);
    }
    return lookup;
}

DosPath resolveInImage(std::string_view rest, const fs::path& driveC, const DiskImage& disk) {
    DosPath resolved{driveC, FileError::None, ImageName{disk, {}}};
    std::size_t start = 0;
    for (std::size_t i = 0; i <= rest.size(); ++i) {
        if (i == rest.size() || isDosSeparator(rest[i])) {
            if (i > start) {
                const std::string_view part = rest.substr(start, i - start);
                resolved.image->name = joinName(resolved.image->name, part);
                resolved.path /= std::string(part);
            }
            start = i + 1;
        }
    }
    return resolved;
}

}  // namespace platform
