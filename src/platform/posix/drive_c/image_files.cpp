// The files of drive C inside a disk image: looked up in its FAT read in place, read out with
// mtype, and removed, renamed and replaced through mtools on the image held locked.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/posix/drive_c/drive_c.hpp"
#include "platform/posix/drive_c/image_access.hpp"
#include "platform/posix/drive_c/mtools.hpp"
#include "platform/posix/drive_c/virtual_disk.hpp"
#include "platform/posix/file_handle.hpp"
#include "platform/user_notes.hpp"

namespace platform {

namespace fs = std::filesystem;
using posix::baseOf;
using posix::findEntry;
using posix::holdForChange;
using posix::joinName;
using posix::keepSoundAfterOwnWrite;
using posix::OpenFd;
using posix::parentOf;
using posix::readAt;
using posix::ReadingImage;
using posix::removeQuietly;
using posix::renameEntry;
using posix::runOn;
using posix::ToolCall;
using posix::toolError;
using posix::toolName;
using posix::ToolResult;
using posix::volumeOf;

// Looks up, reads, removes, renames and replaces files inside a disk image. Queries open the image
// without a lock and search its FAT, while changes run mtools under an ImageWriteLock. A
// replacement passes through a partial name and a finished name before it takes the target's own,
// with a sync at each stage, so the name of a leftover tells how far it came. stageImageFile,
// markImageFileReady and commitImageFile must follow in that order, and abandonImageFile drops
// what the first two made. Removing and renaming take their own lock through holdForChange.
bool isImageDirectory(const ImageName& name) {
    if (name.name.empty()) {
        return true;
    }
    const ReadingImage image(name.disk);
    if (image.error != FileError::None) {
        return false;
    }
    const auto entry = findEntry(image.file.fd, image.offset, name.name);
    return entry && entry->isDirectory();
}

// An image that cannot be opened also gives false, so false alone does not prove that the entry is
// missing.
bool imageEntryExists(const ImageName& name) {
    if (name.name.empty()) {
        return true;
    }
    const ReadingImage image(name.disk);
    return image.error == FileError::None &&
           findEntry(image.file.fd, image.offset, name.name).has_value();
}

DosMarks imageFileMarks(const ImageName& name) {
    if (name.name.empty()) {
        return {};
    }
    const ReadingImage image(name.disk);
    const auto entry = image.error == FileError::None
                           ? findEntry(image.file.fd, image.offset, name.name)
                           : std::nullopt;
    if (!entry) {
        return {};
    }
    DosMarks marks;
    // Set only once an entry was read, so a file without marks can be told from no file at all.
    marks.found = true;
    marks.readOnly = (entry->marks & kReadOnlyMark) != 0;
    marks.hidden = (entry->marks & kHiddenMark) != 0;
    marks.system = (entry->marks & kSystemMark) != 0;
    marks.archive = (entry->marks & kArchiveMark) != 0;
    return marks;
}

bool isImageFileReadOnly(const ImageName& name) {
    return imageFileMarks(name).readOnly;
}

namespace {

// Whether the file in the image holds exactly the bytes of the host file: both are read a
// piece at a time and compared, and their lengths.
FileError sameBytes(const ImageWriteLock& lock, const std::string& inImage, int original) {
    struct stat st {};
    if (::fstat(original, &st) != 0) {
        return fileErrorFromErrno(errno);
    }
    const auto entry = findEntry(lock.fd(), lock.disk().offset, inImage);
    // The length has to be compared here: the loop below reads only as much of the host file as
    // the image's file holds, and would not notice a longer one.
    if (!entry || entry->isDirectory() || entry->size != static_cast<std::uint64_t>(st.st_size)) {
        return FileError::MediaError;
    }
    std::vector<std::uint8_t> expected(64 * 1024);
    std::uint64_t at = 0;
    FileError error = FileError::None;
    std::string why;
    const auto volume = volumeOf(lock.fd(), lock.disk().offset, why);
    const bool same = volume && volume->read(*entry, [&](std::span<const std::uint8_t> piece) {
        // The buffer starts at 64 KiB and grows to the largest piece the volume hands over.
        if (piece.size() > expected.size()) {
            expected.resize(piece.size());
        }
        const std::span<std::uint8_t> want(expected.data(), piece.size());
        // Reading by offset makes the descriptor's own position irrelevant, which mcopy may have
        // moved.
        error = readAt(original, at, want);
        at += piece.size();
        return error == FileError::None && std::equal(piece.begin(), piece.end(), want.begin());
    });
    // PathNotFound means that the host file ended early. That is a difference between the files
    // and not a failed read, so it is left to the result below.
    if (error != FileError::None && error != FileError::PathNotFound) {
        return error;
    }
    // The total must match as well, so that a read delivering fewer bytes than the entry's size
    // does not pass as equal.
    return same && at == entry->size ? FileError::None : FileError::MediaError;
}

}  // namespace

// Copies source to the partial name and reads the copy back to compare it; the target's own entry
// is not touched. A failure removes the partial file, but a hook that returns false leaves it in
// place, as a sudden stop would.
FileError stageImageFile(StagedImageFile& staged, const fs::path& source,
                         const ImageWriteLock& lock, StepHook hook) {
    const std::string& name = staged.target.name;
    const std::string partial = partialName(name);
    const auto stopped = [&](ReplaceStep step) { return hook != nullptr && !hook(step); };
    OpenFd original(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (original.fd < 0) {
        return fileErrorFromErrno(errno);
    }
    // mcopy and the comparison below share one descriptor, so both see the same file even if the
    // path is replaced meanwhile.
    const auto copied =
        runOn(lock, ToolCall{"mcopy",
                             {"-D", "o", std::string(posix::kSourceName), toolName(partial)},
                             original.fd});
    if (!copied.ok()) {
        removeQuietly(lock, partial);  // mcopy leaves no partial file on a full disk; be sure
        return toolError(copied);
    }
    // A failed sync is held back until the hook has been asked; the comparison is then skipped and
    // the partial file removed.
    FileError error = lock.sync();
    if (stopped(ReplaceStep::Copied)) {
        return FileError::DeviceIo;
    }
    if (error == FileError::None) {
        error = sameBytes(lock, partial, original.fd);
    }
    if (error != FileError::None) {
        removeQuietly(lock, partial);
        return error;
    }
    if (stopped(ReplaceStep::Verified)) {
        return FileError::DeviceIo;
    }
    return FileError::None;
}

// The finished name says that the content is complete and compared, so call this only after
// stageImageFile returned None. The sync comes before the commit touches the old entry.
FileError markImageFileReady(const StagedImageFile& staged, const ImageWriteLock& lock) {
    const std::string& name = staged.target.name;
    const FileError error = renameEntry(lock, partialName(name), finishedName(name));
    return error == FileError::None ? lock.sync() : error;
}

void abandonImageFile(const StagedImageFile& staged, const ImageWriteLock& lock) {
    // Both names are removed because after a failed rename or sync either one may be the one that
    // exists.
    removeQuietly(lock, partialName(staged.target.name));
    removeQuietly(lock, finishedName(staged.target.name));
    lock.sync();
}

// Expects the new file under its finished name and, in staged, the marks read before the change.
// The hook is asked last, so a stop there comes after the replacement and its sync.
FileError commitImageFile(const StagedImageFile& staged, const ImageWriteLock& lock,
                          StepHook hook) {
    const std::string& name = staged.target.name;
    const std::string finished = finishedName(name);
    // The one window FAT cannot close: inside this run the old entry goes, then the new file
    // takes its name.
    FileError error = renameEntry(lock, finished, name);
    if (error != FileError::None) {
        // With the old file still there the new one goes; without it, the next run finishes.
        if (imageEntryExists(staged.target)) {
            removeQuietly(lock, finished);
        }
        return error;
    }
    // mcopy gave the new file the archive mark alone; the old file's marks come back.
    const DosMarks& old = staged.marks;
    // An old file with the archive mark alone needs no run. One with archive and hidden gets +a +h
    // -s.
    if (old.found && (old.hidden || old.system || !old.archive)) {
        const ToolResult marked =
            runOn(lock, ToolCall{"mattrib",
                                 {old.archive ? "+a" : "-a", old.hidden ? "+h" : "-h",
                                  old.system ? "+s" : "-s", toolName(name)}});
        error = marked.ok() ? FileError::None : toolError(marked);
    }
    // Synced even when mattrib failed, because the replacement itself has been made by then. The
    // earlier error is the one returned.
    const FileError synced = lock.sync();
    error = error == FileError::None ? synced : error;
    // Only a replacement without errors is recorded as sound; otherwise the image no longer
    // matches the recorded state and the next change checks it in full.
    if (error == FileError::None) {
        keepSoundAfterOwnWrite(lock);
    }
    if (hook != nullptr && !hook(ReplaceStep::Replaced)) {
        return FileError::DeviceIo;
    }
    return error;
}

FileError replaceImageFile(const ImageName& target, const fs::path& source,
                           const ImageWriteLock& lock, StepHook hook) {
    // The marks are read before anything is written, since the commit replaces the old entry and
    // its marks go with it.
    StagedImageFile staged{target, imageFileMarks(target)};
    FileError error = stageImageFile(staged, source, lock, hook);
    if (error == FileError::None) {
        error = markImageFileReady(staged, lock);
        // Staging cleans up after itself, and the commit decides by whether the old entry is still
        // there, so only a failed marking is abandoned here.
        if (error != FileError::None) {
            abandonImageFile(staged, lock);
            return error;
        }
        if (hook != nullptr && !hook(ReplaceStep::Ready)) {
            return FileError::DeviceIo;
        }
    }
    return error != FileError::None ? error : commitImageFile(staged, lock, hook);
}

// On success the caller owns fd, a descriptor at the start of a temporary copy, and must close it.
// On every failure fd is -1.
FileError readImageFile(const ImageName& name, int& fd) {
    fd = -1;
    // An empty name counts as a directory too, so the root is refused here as well.
    if (isImageDirectory(name)) {
        return FileError::AccessError;
    }
    const ReadingImage image(name.disk);
    FileError error = image.error;
    if (error != FileError::None) {
        return error;
    }
    // An unnamed file for mtype to fill: created in the temporary directory, unlinked.
    const char* tmp = std::getenv("TMPDIR");
    std::string temp =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/bootmenu-XXXXXX";
    // mkostemp puts the chosen name into temp itself, which the unlink below relies on. The data
    // then lasts until the descriptor is closed.
    OpenFd out(::mkostemp(temp.data(), O_CLOEXEC));
    if (out.fd < 0) {
        return fileErrorFromErrno(errno);
    }
    ::unlink(temp.c_str());
    FileError writeError = FileError::None;
    const auto keep = [&](std::string_view piece) {
        // write may take only part of a piece, so the rest is offered again until nothing is left.
        while (!piece.empty()) {
            const ssize_t n = ::write(out.fd, piece.data(), piece.size());
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                writeError = fileErrorFromErrno(errno);
                return false;
            }
            piece.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    };
    const auto typed = image.run(ToolCall{"mtype", {toolName(name.name)}, -1, keep});
    // Looked at before mtype's own result: cutting its output short can make mtype fail too, and
    // the failed write is the real cause.
    if (writeError != FileError::None) {
        return writeError;
    }
    if (!typed.ok()) {
        error = toolError(typed);
        // A missing file and a missing directory are told apart by looking up the parent: without
        // a directory DOS, DOS/A.SYS gives PathNotFound; with it, FileNotFound stays.
        const std::string_view dir = parentOf(name.name);
        if (error == FileError::FileNotFound && !dir.empty() &&
            !isImageDirectory(ImageName{name.disk, std::string(dir)})) {
            error = FileError::PathNotFound;
        }
        return error;
    }
    if (::lseek(out.fd, 0, SEEK_SET) != 0) {
        return fileErrorFromErrno(errno);
    }
    // Leaves -1 in out, so its destructor does not close the descriptor that now belongs to the
    // caller.
    fd = std::exchange(out.fd, -1);
    return FileError::None;
}

// On a refusal the returned lock is an empty one, so callers must look at error before using it.
ImageWriteLock posix::holdForChange(const DiskImage& disk, std::initializer_list<const char*> tools,
                                    FileError& error) {
    // Asked first, so that a missing program is refused before the image is locked or checked.
    if (posix::missingTool(tools) != nullptr) {
        error = FileError::DiskNotReady;
        return ImageWriteLock{};
    }
    std::string why;
    ImageWriteLock lock = ImageWriteLock::take(disk, error, &why);
    if (error == FileError::None) {
        // Checked with the lock already held, so that the state found sound is the one the change
        // starts from.
        error = checkImageFileSystem(lock, why);
        if (error != FileError::None) {
            why = disk.file.string() + ": the file system is damaged (" + why +
                  "); nothing was written; repair it with fsck.fat";
        }
    }
    if (error != FileError::None) {
        if (!why.empty()) {
            noteForUser(why);
        }
        return ImageWriteLock{};
    }
    return lock;
}

FileError removeImageFile(const ImageName& name) {
    FileError error = FileError::None;
    const ImageWriteLock lock = holdForChange(name.disk, {"mdel"}, error);
    if (error != FileError::None) {
        return error;
    }
    const auto removed = runOn(lock, ToolCall{"mdel", {toolName(name.name)}});
    if (!removed.ok()) {
        return toolError(removed);
    }
    error = lock.sync();
    // The write-back follows only a successful sync, and runs while the lock is still held, as
    // lock lives until the method returns.
    return error == FileError::None ? posix::writeBackVirtualDisk(name.disk.file) : error;
}

FileError renameImageFile(const ImageName& from, const ImageName& to) {
    FileError error = FileError::None;
    const ImageWriteLock lock = holdForChange(from.disk, {"mren"}, error);
    if (error != FileError::None) {
        return error;
    }
    // Both names are taken within from.disk; to.disk is not looked at. An existing entry called
    // to.name is replaced.
    error = renameEntry(lock, from.name, to.name);
    error = error == FileError::None ? lock.sync() : error;
    // The first error is returned, and after one the disk is not written back.
    return error == FileError::None ? posix::writeBackVirtualDisk(from.disk.file) : error;
}

}  // namespace platform
