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
#include "platform/generic/set_commit.hpp"
#include "platform/posix/file_attributes.hpp"
#include "platform/posix/file_handle.hpp"
#include "platform/posix/safe_path.hpp"
#include "platform/switch_set.hpp"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Compares device and inode rather than paths, so two spellings of one directory match. A failed
// fstat counts as different.
bool sameDirectory(const FileHandle& a, const FileHandle& b) {
    struct stat sa {};
    struct stat sb {};
    return ::fstat(a.fd, &sa) == 0 && ::fstat(b.fd, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Renames within dir, never over a file that is there.
int renameNew(int dir, const std::string& from, const std::string& to) {
    // RENAME_NOREPLACE makes the kernel do the existence check and the rename as one step; an
    // existing name gives EEXIST instead of being lost.
    return ::renameat2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE);
}

}  // namespace

// Fills a table of steps that set::commitSet drives. The early false returns come before any file
// is staged or renamed and leave failed, inPlace and error untouched.
bool SafeWriter::commitAllInDirectory(std::span<SafeWriter> writers, std::size_t& failed,
                                      std::vector<std::size_t>& inPlace, FileError& error) {
    const std::size_t n = writers.size();
    if (n < 2 || n > set::kLargestSet) {
        return false;
    }
    for (const SafeWriter& writer : writers) {
        // Every writer needs an open handle, flushing on and a target in the directory of
        // writers[0], because all later renames go through that one descriptor. The leaf limit
        // applies to the bare file name in bytes.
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
    // The step lambdas capture nothing and get their state through context. parts lives on this
    // stack frame, so the steps are usable only until this call returns.
    struct Set {
        std::span<SafeWriter> writers;
        int dir;
        fs::path folder;
        std::vector<std::string> leaves;
        static Set& of(void* context) { return *static_cast<Set*>(context); }
    } parts{writers, dir, folder, std::move(leaves)};
    set::CommitSteps steps;
    steps.context = &parts;
    steps.count = n;
    steps.check = [](void* context, std::size_t i) {
        const Set& s = Set::of(context);
        SafeWriter& writer = s.writers[i];
        // A writer staged earlier is not staged again, but its target is still checked.
        FileError checked = writer.staged_ ? FileError::None : writer.stage();
        if (checked == FileError::None) {
            checked = posix::targetUnchanged(*writer.dir_, writer.target_);
        }
        // The flags can only be asked of a target that exists; target is negative when there was
        // none.
        if (checked == FileError::None && writer.dir_->target >= 0 &&
            posix::flagsRefuseReplacing(s.dir, s.leaves[i])) {
            checked = FileError::AccessError;
        }
        return checked;
    };
    steps.makeReady = [](void* context, std::size_t i) {
        const Set& s = Set::of(context);
        // Positions count from 1: in a set of three, i = 0 gives 1 of 3 and i = 2 gives 3 of 3.
        const std::string ready = set::readyName(s.leaves[i], static_cast<int>(i + 1),
                                                 static_cast<int>(s.writers.size()));
        if (renameNew(s.dir, s.writers[i].temp_.filename().string(), ready) != 0) {
            return fileErrorFromErrno(errno);
        }
        // temp_ must follow the rename, since place and markUndo find the copy through it.
        s.writers[i].temp_ = s.folder / ready;
        return FileError::None;
    };
    steps.readyDone = [](void* context) { posix::syncDirectory(Set::of(context).folder); };
    steps.existed = [](void* context, std::size_t i) {
        return Set::of(context).writers[i].dir_->target >= 0;
    };
    // A hard link gives the old file its second name while the target name stays in place
    // throughout. Where the file system or the file allows no further link, kept is false and the
    // step still succeeds; other failures, such as a second name already present, are errors.
    steps.keepAside = [](void* context, std::size_t i, bool& kept) {
        const Set& s = Set::of(context);
        const std::string second = set::asideName(s.leaves[i]);
        kept = ::linkat(s.dir, s.leaves[i].c_str(), s.dir, second.c_str(), 0) == 0;
        return kept || errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK
                   ? FileError::None
                   : fileErrorFromErrno(errno);
    };
    steps.dropAside = [](void* context, std::size_t i) {
        const Set& s = Set::of(context);
        ::unlinkat(s.dir, set::asideName(s.leaves[i]).c_str(), 0);
    };
    steps.place = [](void* context, std::size_t i) {
        const Set& s = Set::of(context);
        SafeWriter& writer = s.writers[i];
        // Checked again just before the rename, which would silently replace a file that someone
        // else changed after the check step.
        FileError refused = posix::targetUnchanged(*writer.dir_, writer.target_);
        if (refused == FileError::None &&
            ::renameat(s.dir, writer.temp_.filename().c_str(), s.dir, s.leaves[i].c_str()) != 0) {
            refused = fileErrorFromErrno(errno);
        }
        if (refused == FileError::None) {
            // The copy now bears the target's name, so no temporary file is left under temp_.
            writer.temp_.clear();
        }
        return refused;
    };
    steps.placedAll = steps.readyDone;
    // The directory descriptor in parts is borrowed, so steps that use it must come before this
    // one for writers[0].
    steps.finish = [](void* context, std::size_t i) {  // writers[0] holds dir
        SafeWriter& writer = Set::of(context).writers[i];
        closeHandle(writer.handle_);
        writer.dir_.reset();
        writer.staged_ = false;
    };
    // Takes the ready name away from the last copy, the one that makes the set whole. If the
    // rename fails, temp_ keeps the name the file still has.
    steps.markUndo = [](void* context) {
        const Set& s = Set::of(context);
        SafeWriter& last = s.writers.back();
        const std::string undo = set::undoName(s.leaves.back());
        if (renameNew(s.dir, last.temp_.filename().string(), undo) == 0) {
            last.temp_ = s.folder / undo;
        }
    };
    // Renaming the second name over the target replaces the new file in one step, with no moment
    // without a file. If both names still link to the same old file, rename reports success and
    // leaves both.
    steps.putBack = [](void* context, std::size_t i) {
        const Set& s = Set::of(context);
        return ::renameat(s.dir, set::asideName(s.leaves[i]).c_str(), s.dir, s.leaves[i].c_str()) ==
               0;
    };
    steps.removeNew = [](void* context, std::size_t i) {
        const Set& s = Set::of(context);
        return ::unlinkat(s.dir, s.leaves[i].c_str(), 0) == 0;
    };
    steps.abandon = [](void* context, std::size_t i) { Set::of(context).writers[i].abandon(); };
    steps.undone = steps.readyDone;
    return set::commitSet(steps, failed, inPlace, error);
}

}  // namespace platform
