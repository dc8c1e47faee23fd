// Whether the FAT file system of a disk image is sound enough to write: the checks that need
// no system (disk/fat_checks.hpp), then fsck.fat -n where it is installed. An image found
// sound, and as this program left it since, is not checked again.

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <optional>
#include <span>
#include <string>

#include "disk/fat_checks.hpp"
#include "platform/posix/drive_c/drive_c.hpp"
#include "platform/posix/drive_c/image_access.hpp"
#include "platform/posix/drive_c/mtools.hpp"

namespace platform {

namespace fs = std::filesystem;
using posix::readAt;
using posix::ToolCall;
using posix::ToolImage;
using posix::ToolResult;

namespace {

// fsck.fat, where dosfstools is installed: also in the system folders, which an ordinary
// user's PATH may leave out.
std::string fsckProgram() {
    std::string found = posix::findTool("fsck.fat");
    for (const char* dir : {"/usr/sbin/fsck.fat", "/sbin/fsck.fat"}) {
        if (found.empty() && ::access(dir, X_OK) == 0) {
            found = dir;
        }
    }
    return found;
}

// The image as it was last found sound, or as this program left it after a replacement
// (which keeps a sound file system sound): the same state is not checked again.
struct ImageState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    std::uint64_t offset = 0;
    bool operator==(const ImageState& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec &&
               offset == o.offset;
    }
};

std::optional<ImageState>& lastSoundImage() {
    static std::optional<ImageState> state;
    return state;
}

std::optional<ImageState> stateOf(const ImageWriteLock& lock) {
    struct stat st {};
    if (::fstat(lock.fd(), &st) != 0) {
        return std::nullopt;
    }
    return ImageState{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, lock.disk().offset};
}

}  // namespace

// After a replacement in an image found sound before it.
void posix::keepSoundAfterOwnWrite(const ImageWriteLock& lock) {
    auto& sound = lastSoundImage();
    const auto now = stateOf(lock);
    if (sound && now && sound->device == now->device && sound->inode == now->inode &&
        sound->offset == now->offset) {
        sound = now;
    }
}

FileError checkImageFileSystem(const ImageWriteLock& lock, std::string& why) {
    const std::uint64_t offset = lock.disk().offset;
    const auto state = stateOf(lock);
    if (state && lastSoundImage() && *state == *lastSoundImage()) {
        return FileError::None;
    }
    why = fatFileSystemProblem(
        [&lock](std::uint64_t at, std::span<std::uint8_t> bytes) {
            return readAt(lock.fd(), at, bytes) == FileError::None;
        },
        offset);
    if (!why.empty()) {
        return FileError::MediaError;
    }
    // fsck.fat takes a whole file system: one that starts inside the image has only the
    // checks above.
    const std::string fsck = offset == 0 ? fsckProgram() : std::string();
    if (!fsck.empty()) {
        std::string report;
        const ToolResult checked =
            posix::runTool(fsck, {"fsck.fat", "-n", std::string(posix::kImageName)},
                           ToolImage{lock.fd(), 0}, ToolCall{"fsck.fat", {}});
        if (checked.spawnError == 0 && checked.status != 0) {
            why = "fsck.fat -n finds errors in it";
            return FileError::MediaError;
        }
    }
    lastSoundImage() = state;
    return FileError::None;
}

}  // namespace platform
