// DOS names on POSIX: each part of a name that does not exist as written is looked up in
// its directory without regard to case; drive C may be a disk image (drive_c.hpp).

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "dos/dos_name.hpp"
#include "platform/files.hpp"
#include "platform/generic/begun_switch.hpp"
#include "platform/posix/drive_c/drive_c.hpp"
#include "platform/posix/file_handle.hpp"
#include "platform/user_notes.hpp"
#include "text/ascii.hpp"

namespace platform {

namespace fs = std::filesystem;
using posix::orDot;

namespace {

// The entries of dir whose names equal name without regard to ASCII case, smallest first, so
// the choice does not depend on the directory's order.
std::vector<std::string> findIgnoringCase(const fs::path& dir, std::string_view name) {
    std::vector<std::string> found;
    DIR* stream = ::opendir(orDot(dir));
    if (stream == nullptr) {
        return found;
    }
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view entryName = entry->d_name;
        if (entryName != "." && entryName != ".." && equalsIgnoreCase(entryName, name)) {
            found.emplace_back(entryName);
        }
    }
    ::closedir(stream);
    std::sort(found.begin(), found.end());
    return found;
}

// A file's name with another entry beside it that differs in case alone ("AUTOEXEC.BAT" and
// "autoexec.bat") is two files where DOS sees one, and which one DOS reads is not this
// program's choice: refused, with both names noted.
FileError refuseTwoNames(const fs::path& dir, const std::vector<std::string>& names) {
    if (names.size() < 2) {
        return FileError::None;
    }
    noteForUser((dir / names[0]).string() + " and " + names[1] +
                " are two names for one DOS file; remove or rename one of them");
    return FileError::AccessError;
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
        finishBegunSwitch(driveC);
    }

    const auto& parts = dos.parts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        fs::path asWritten = path / std::string(parts[i]);
        struct stat st {};
        if (::lstat(asWritten.c_str(), &st) == 0) {
            if (last) {
                const FileError twice = refuseTwoNames(path, findIgnoringCase(path, parts[i]));
                if (twice != FileError::None) {
                    return {asWritten, twice};
                }
            }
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
        if (const auto matches = findIgnoringCase(path, parts[i]); !matches.empty()) {
            const FileError twice = last ? refuseTwoNames(path, matches) : FileError::None;
            path /= matches.front();
            if (twice != FileError::None) {
                return {path, twice};
            }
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
