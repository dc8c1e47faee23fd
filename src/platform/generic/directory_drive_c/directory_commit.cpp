// Puts staged writers in place where drive C is a directory alone: a pair of one directory as
// one set, anything else in turn.

#include "platform/files.hpp"

namespace platform {

FileError commitStaged(std::span<SafeWriter> writers, std::size_t& failed,
                       std::vector<std::size_t>& inPlace) {
    FileError error = FileError::None;
    failed = writers.size();
    inPlace.clear();
    if (SafeWriter::commitAllInDirectory(writers, failed, inPlace, error)) {
        return error;
    }
    return commitInTurn(writers, failed, inPlace);
}

}  // namespace platform
