// The status, the reader, the writer, removal and rename for DOS names as resolved, the same
// on every platform: a name that did not resolve is refused with its own error and never opened as
// a path; a name inside a disk image goes to the platform's image files (dos_path_files.hpp); any
// other is the path it resolved to.

#include "platform/generic/dos_path_files.hpp"

namespace platform {

bool isDirectory(const DosPath& name) {
    if (name.error != FileError::None) {
        return false;
    }
    return name.image ? isImageDirectory(*name.image) : isDirectory(name.path);
}

FileStatus fileStatus(const DosPath& name) {
    if (name.error != FileError::None) {
        return {FileKind::Missing, name.error};
    }
    if (!name.image) {
        return fileStatus(name.path, Links::Own);
    }
    if (isImageDirectory(*name.image)) {
        return {FileKind::Directory, FileError::None};
    }
    if (imageEntryExists(*name.image)) {
        return {FileKind::Regular, FileError::None};
    }
    return {FileKind::Missing, FileError::FileNotFound};
}

std::optional<std::uint64_t> regularFileSize(const DosPath& name) {
    if (name.error != FileError::None) {
        return std::nullopt;
    }
    if (name.image) {
        return imageFileSize(*name.image);
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(name.path, ec)) {
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(name.path, ec);
    return ec ? std::nullopt : std::optional<std::uint64_t>(size);
}

DiskRoom roomIn(const DosPath& dir) {
    if (dir.error != FileError::None) {
        return DiskRoom::unknown(dir.error);
    }
    return dir.image ? imageRoom(*dir.image) : directoryRoom(dir.path);
}

bool isReadOnly(const DosPath& name) {
    if (name.error != FileError::None) {
        return false;
    }
    if (name.image) {
        return isImageFileReadOnly(*name.image);
    }
    return writeProtected(name.path) || !writable(name.path);
}

FileReader FileReader::open(const DosPath& name, FileError& error) {
    if (name.error != FileError::None) {
        error = name.error;
        return {};
    }
    return name.image ? openInImage(*name.image, error) : open(name.path, error);
}

FileReader FileReader::openRegular(const DosPath& name, FileError& error) {
    if (name.error != FileError::None) {
        error = name.error;
        return {};
    }
    // A file of an image is read from a regular file of the host that holds its bytes.
    return name.image ? openInImage(*name.image, error) : openRegular(name.path, error);
}

SafeWriter SafeWriter::create(const DosPath& target, FileError& error, WriteOptions options) {
    if (target.error != FileError::None) {
        error = target.error;
        SafeWriter refused;
        refused.pending_ = error;
        return refused;
    }
    // A FAT file system has no owners or modes: options have nothing to keep there.
    return target.image ? createInImage(target, error) : create(target.path, error, options);
}

FileError removeFile(const DosPath& name) {
    if (name.error != FileError::None) {
        return name.error;
    }
    return name.image ? removeImageFile(*name.image) : removeFile(name.path);
}

FileError replaceFile(const DosPath& from, const DosPath& to) {
    if (from.error != FileError::None) {
        return from.error;
    }
    if (to.error != FileError::None) {
        return to.error;
    }
    if (!from.image && !to.image) {
        return replaceFile(from.path, to.path);
    }
    if (!from.image || !to.image || !(from.image->disk == to.image->disk)) {
        return FileError::PathNotFound;  // a file is not moved between an image and a directory
    }
    return renameImageFile(*from.image, *to.image);
}

}  // namespace platform
