// Several files of one directory put in place as one set: every copy written and flushed and
// renamed to a name that marks it complete (the last one making the set whole), the old files
// kept under a second name, then each copy renamed over its target in a fixed order. A failure
// part way puts the old files back; a run killed at any point leaves what the next run that
// holds the directory ends whole (switch_recovery.cpp). switch_set.hpp names the files.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "platform/posix/file_attributes.hpp"
#include "platform/posix/file_handle.hpp"
#include "platform/posix/safe_path.hpp"
#include "platform/switch_set.hpp"

namespace platform {

namespace fs = std::filesystem;

namespace {

bool sameDirectory(const FileHandle& a, const FileHandle& b) {
    struct stat sa {};
    struct stat sb {};
    return ::fstat(a.fd, &sa) == 0 && ::fstat(b.fd, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Renames within dir, never over a file that is there.
int renameNew(int dir, const std::string& from, const std::string& to) {
    return ::renameat2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE);
}

}  // namespace

bool SafeWriter::commitAllInDirectory(std::span<SafeWriter> writers, std::size_t& failed,
                                      std::vector<std::size_t>& inPlace, FileError& error) {
    const std::size_t n = writers.size();
    if (n < 2 || n > set::kLargestSet) {
        return false;
    }
    for (const SafeWriter& writer : writers) {
        if (writer.image_ || !writer.handle_ || !writer.dir_ || !writer.flush_ ||
            writer.target_.filename().string().size() > set::kLongestLeaf ||
            !sameDirectory(*writer.dir_, *writers[0].dir_)) {
            return false;
        }
    }
    const int dir = writers[0].dir_->fd;
    const fs::path folder = writers[0].target_.parent_path();
    std::vector<std::string> leaves;
    for (const SafeWriter& writer : writers) {
        leaves.push_back(writer.target_.filename().string());
    }
    std::vector<bool> aside(n, false);
    // Undone from the last copy back: once the N-th ready name is gone the set is not whole,
    // and a run killed meanwhile leaves nothing that the next one would put in place.
    const auto giveUp = [&](std::size_t at, FileError why) {
        for (std::size_t i = n; i-- > 0;) {
            if (aside[i]) {
                ::unlinkat(dir, set::asideName(leaves[i]).c_str(), 0);
            }
            writers[i].abandon();  // writers[0], which holds dir, last
        }
        failed = at;
        error = why;
        return true;
    };

    // Every copy written and flushed, every target still what was checked and still one a
    // rename may replace, before anything is renamed.
    for (std::size_t i = 0; i < n; ++i) {
        SafeWriter& writer = writers[i];
        FileError checked = writer.staged_ ? FileError::None : writer.stage();
        if (checked == FileError::None) {
            checked = posix::targetUnchanged(*writer.dir_, writer.target_);
        }
        if (checked == FileError::None && writer.dir_->target >= 0 &&
            posix::flagsRefuseReplacing(dir, leaves[i])) {
            checked = FileError::AccessError;
        }
        if (checked != FileError::None) {
            return giveUp(i, checked);
        }
    }
    // Each copy takes its ready name in order; with the last one there the set is whole.
    for (std::size_t i = 0; i < n; ++i) {
        const std::string ready =
            set::readyName(leaves[i], static_cast<int>(i + 1), static_cast<int>(n));
        if (renameNew(dir, writers[i].temp_.filename().string(), ready) != 0) {
            return giveUp(i, fileErrorFromErrno(errno));
        }
        writers[i].temp_ = folder / ready;
    }
    posix::syncDirectory(folder);
    // The old files keep a second name until every new one is in place. A file system without
    // hard links keeps none: that file cannot be put back if a later one fails.
    for (std::size_t i = 0; i < n; ++i) {
        if (writers[i].dir_->target < 0) {
            continue;
        }
        const std::string second = set::asideName(leaves[i]);
        if (::linkat(dir, leaves[i].c_str(), dir, second.c_str(), 0) == 0) {
            aside[i] = true;
        } else if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) {
            return giveUp(i, fileErrorFromErrno(errno));
        }
    }
    // In place, in order.
    std::size_t placed = 0;
    FileError refused = FileError::None;
    for (; placed < n; ++placed) {
        SafeWriter& writer = writers[placed];
        refused = posix::targetUnchanged(*writer.dir_, writer.target_);
        if (refused == FileError::None &&
            ::renameat(dir, writer.temp_.filename().c_str(), dir, leaves[placed].c_str()) != 0) {
            refused = fileErrorFromErrno(errno);
        }
        if (refused != FileError::None) {
            break;
        }
        writer.temp_.clear();
    }
    if (placed == n) {
        posix::syncDirectory(folder);
        for (std::size_t i = 0; i < n; ++i) {
            if (aside[i]) {
                ::unlinkat(dir, set::asideName(leaves[i]).c_str(), 0);
            }
        }
        for (std::size_t i = 0; i < n; ++i) {  // writers[0] holds dir
            closeHandle(writers[i].handle_);
            writers[i].dir_.reset();
            writers[i].staged_ = false;
            inPlace.push_back(i);
        }
        error = FileError::None;
        return true;
    }

    // A rename refused part way: the last copy takes the undo name first, so that a run
    // killed from here on puts the old files back too; then each placed file gets its old one
    // back, a new file that had none is removed.
    const std::string undo = set::undoName(leaves[n - 1]);
    if (renameNew(dir, writers[n - 1].temp_.filename().string(), undo) == 0) {
        writers[n - 1].temp_ = folder / undo;
    }
    for (std::size_t i = placed; i-- > 0;) {
        const bool back =
            aside[i]
                ? ::renameat(dir, set::asideName(leaves[i]).c_str(), dir, leaves[i].c_str()) == 0
                : writers[i].dir_->target < 0 && ::unlinkat(dir, leaves[i].c_str(), 0) == 0;
        if (back) {
            aside[i] = false;
        } else {
            inPlace.insert(inPlace.begin(), i);
        }
    }
    for (std::size_t i = 0; i < placed; ++i) {
        aside[i] = false;  // an old file that could not go back keeps its second name
    }
    giveUp(placed, refused);
    posix::syncDirectory(folder);
    return true;
}

}  // namespace platform
