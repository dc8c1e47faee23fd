// The room in a directory of a platform whose drive C is a directory alone: the bytes the
// standard library reports free for this user; the number of names is not limited there.

#include "platform/files.hpp"

namespace platform {

DiskRoom directoryRoom(const std::filesystem::path& dir) {
    std::error_code ec;
    const std::filesystem::space_info space =
        std::filesystem::space(dir.empty() ? std::filesystem::path(".") : dir, ec);
    if (ec) {
        return DiskRoom::unknown(fileErrorFrom(ec));
    }
    DiskRoom room;
    room.freeBytes = space.available;
    return room;
}

}  // namespace platform
