// DOS names on POSIX: each part of a name that does not exist as written is looked up in
// its directory without regard to case; drive C may be a disk image (drive_c.hpp).

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>

#include "dos/dos_name.hpp"
#include "platform/files.hpp"
#include "platform/posix/drive_c/drive_c.hpp"
#include "platform/posix/file_handle.hpp"
#include "text/ascii.hpp"

namespace platform {

namespace fs = std::filesystem;
using posix::orDot;

namespace {

// The entry of dir whose name equals name without regard to ASCII case; the smallest such
// name when several do, so the choice does not depend on the directory's order.
std::optional<std::string> findIgnoringCase(const fs::path& dir, std::string_view name) {
    DIR* stream = ::opendir(orDot(dir));
    if (stream == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view entryName = entry->d_name;
        if (entryName == "." || entryName == ".." || !equalsIgnoreCase(entryName, name)) {
            continue;
        }
        if (!best || entryName < *best) {
            best = std::string(entryName);
        }
    }
    ::closedir(stream);
    return best;
}

}  // namespace

DosPath resolveDosName(std::string_view name, const fs::path& driveC) {
    const DosName dos = splitDosName(name);
    if (dos.error != FileError::None) {
        return {{}, dos.error};
    }
    fs::path path;
    if (dos.onDriveC) {
        path = driveC;
        if (!isDirectory(path)) {
            const ImageLookup image = findDiskImage(driveC);
            if (!image.isImage || image.error != FileError::None) {
                return {path, image.isImage ? image.error : FileError::PathNotFound};
            }
            return resolveInImage(dos.rest, driveC, image.disk);
        }
    }

    const auto& parts = dos.parts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        fs::path asWritten = path / std::string(parts[i]);
        struct stat st {};
        if (::lstat(asWritten.c_str(), &st) == 0) {
            path = std::move(asWritten);
            continue;
        }
        const int err = errno;
        if (err == ENOTDIR) {
            return {asWritten, FileError::PathNotFound};
        }
        if (err != ENOENT) {
            // Not ours to judge (no permission, a name too long): opening it will say.
            path = std::move(asWritten);
            continue;
        }
        if (auto match = findIgnoringCase(path, parts[i])) {
            path /= *match;
            continue;
        }
        if (!last) {
            return {asWritten, FileError::PathNotFound};
        }
        path = std::move(asWritten);  // a file to be created keeps the name as written
    }
    return {path, FileError::None};
}

}  // namespace platform
