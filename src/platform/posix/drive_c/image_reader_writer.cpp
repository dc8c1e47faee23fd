// The reader and the writer of files.hpp on a name inside a disk image: a file is read out of
// the image into a file of the host; one written goes to a file of the host first, and is
// staged beside its target and put in its place in the image, locked, by commit().

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files.hpp"
#include "platform/posix/drive_c/drive_c.hpp"
#include "platform/posix/drive_c/image_access.hpp"
#include "platform/posix/drive_c/virtual_disk.hpp"
#include "platform/posix/file_handle.hpp"
#include "platform/user_notes.hpp"

namespace platform {

namespace fs = std::filesystem;
using posix::finishFrom;
using posix::Found;
using posix::holdForChange;
using posix::listNames;
using posix::lookFor;
using posix::parentOf;

namespace {

// Every mtools program a replacement may start; all are looked for before anything is
// written.
constexpr std::initializer_list<const char*> kWritingTools = {"mcopy", "mren", "mdel", "mattrib"};

// Everything a replacement checks before it writes: the programs, the lock, the file system,
// leftovers of an earlier run, the directory and the old file. It takes the lock into
// image.lock and the old file's marks into image.marks. Each refusal that needs more words
// than its message gets a line for the user.
FileError prepareImageTarget(ImageTarget& image) {
    const DiskImage& disk = image.name.disk;
    FileError error = FileError::None;
    image.lock = holdForChange(disk, kWritingTools, error);
    if (error != FileError::None) {
        return error;
    }
    const std::string_view dir = parentOf(image.name.name);
    if (!dir.empty() && !isImageDirectory(ImageName{disk, std::string(dir)})) {
        return FileError::PathNotFound;
    }
    const auto names = listNames(image.lock, dir, error);
    Found found = Found::Nothing;
    // What a killed run left is finished by the first change under this hold; later ones
    // find this process's own staged copies there, which are no leftovers.
    if (error == FileError::None && image.lock.firstChange()) {
        std::string done;
        error = finishFrom(names, image.name, image.lock, found, &done);
        if (!done.empty()) {
            noteForUser(done);
        }
    } else if (error == FileError::None) {
        found = lookFor(names, image.name);
    }
    if (error != FileError::None) {
        return error;
    }
    if (found == Found::Directory) {
        return FileError::AccessError;  // as a directory is on a disk
    }
    // A name the listing does not show as written (a short alias of a long name) is asked
    // for on its own.
    if (found == Found::File || imageEntryExists(image.name)) {
        image.marks = imageFileMarks(image.name);
    }
    if (image.marks.readOnly) {
        noteForUser(image.name.name + " in " + disk.file.string() +
                    " has the DOS read-only mark: Access denied");
        return FileError::AccessError;
    }
    return FileError::None;
}

}  // namespace

// A replacement of this file that a killed run left half done is finished first, when the
// image can be held; otherwise the file is read as it is. A damaged file system is not written
// to, not even for that.
FileReader FileReader::openInImage(const ImageName& name, FileError& error) {
    std::string done;
    {
        FileError lockError = FileError::None;
        const UserNotesMuted quiet;  // a disk in use is still read, and says nothing
        const ImageWriteLock lock = ImageWriteLock::take(name.disk, lockError);
        std::string why;
        if (lock.held() && !lock.joined() && !name.name.empty() &&
            checkImageFileSystem(lock, why) == FileError::None) {
            finishInterruptedReplacement(name, lock, &done);
        }
    }
    // Even a run that only reads says when it finished or undid another's switch.
    if (!done.empty()) {
        noteForUser(done);
    }
    FileReader reader;
    int fd = -1;
    error = readImageFile(name, fd);
    reader.handle_ = adoptDescriptor(fd);
    return reader;
}

// Written into a temporary file of the host, which commit() puts into the image.
SafeWriter SafeWriter::createInImage(const DosPath& target, FileError& error) {
    SafeWriter writer;
    auto image =
        std::make_shared<ImageTarget>(ImageTarget{*target.image, ImageWriteLock{}, {}, {}, false});
    error = prepareImageTarget(*image);
    if (error == FileError::None) {
        const char* tmp = std::getenv("TMPDIR");
        std::string temp =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/bootmenu-XXXXXX";
        const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) {
            error = fileErrorFromErrno(errno);
        } else {
            writer.handle_ = adoptDescriptor(fd);
            writer.temp_ = temp;
            writer.target_ = target.path;
            writer.image_ = std::move(image);
        }
    }
    if (error != FileError::None) {
        writer.pending_ = error;
    }
    return writer;
}
FileError SafeWriter::stageToImage() {
    if (image_->staged) {
        return FileError::None;
    }
    if (!handle_) {
        return pending_ != FileError::None ? pending_ : FileError::DeviceIo;
    }
    FileError result = pending_;
    if (result == FileError::None) {
        result = flushBuffer();
    }
    if (closeHandle(handle_) != 0 && result == FileError::None) {
        result = fileErrorFromErrno(errno);
    }
    if (result == FileError::None) {
        image_->staging = StagedImageFile{image_->name, image_->marks};
        result = stageImageFile(image_->staging, temp_, image_->lock);
    }
    // The host's temporary file has done its work once the image holds the checked copy.
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    if (result != FileError::None) {
        abandon();
        pending_ = result;
        return result;
    }
    image_->staged = true;
    return FileError::None;
}

// A staged file, read back and compared, takes its finished name: a run killed from here on
// leaves it, and every copy staged beside it, for the next run to put in place.
FileError SafeWriter::finishImageStaging() {
    FileError result = stageToImage();
    if (result == FileError::None) {
        result = markImageFileReady(image_->staging, image_->lock);
    }
    if (result != FileError::None) {
        abandon();
        pending_ = result;
    }
    return result;
}

// Every file of a switch copied into the image and compared, and the FAT found sound with all
// of them in it, before the first is marked ready.
FileError SafeWriter::stageAllInImage(std::span<SafeWriter> writers, std::size_t& failed) {
    for (std::size_t i = 0; i < writers.size(); ++i) {
        if (!writers[i].image_) {
            continue;
        }
        FileError error = writers[i].stageToImage();
        if (error == FileError::None) {
            std::string why;
            error = checkImageFileSystem(writers[i].image_->lock, why);
            if (error != FileError::None) {
                noteForUser(writers[i].image_->name.disk.file.string() +
                            ": the file system is damaged (" + why +
                            "); the switch was not begun; repair it with fsck.fat");
            }
        }
        if (error != FileError::None) {
            failed = i;
            return error;
        }
    }
    return FileError::None;
}

FileError SafeWriter::placeInImage() {
    FileError result = commitImageFile(image_->staging, image_->lock);
    image_->staged = false;  // in place, or left for the next run to finish
    if (result == FileError::None) {
        // The end of a replacement: a virtual disk gets its raw copy back, whole (at once,
        // or when the switch that is open ends).
        result = posix::writeBackVirtualDisk(image_->name.disk.file);
    }
    abandon();  // the image is let go
    pending_ = result;
    return result;
}

FileError SafeWriter::placeAllInImage(std::span<SafeWriter> writers, std::size_t& failed,
                                      std::vector<std::size_t>& inPlace) {
    const std::size_t n = writers.size();
    std::vector<bool> aside(n, false);
    std::size_t placed = 0;
    FileError error = FileError::None;
    for (; placed < n && error == FileError::None; ++placed) {
        ImageTarget& image = *writers[placed].image_;
        const std::string& name = image.name.name;
        // The old file's second name: a rename in its own directory entry.
        if (image.marks.found) {
            error = posix::renameEntry(image.lock, name, asideName(name));
            aside[placed] = error == FileError::None;
        }
        if (error == FileError::None) {
            error = commitImageFile(image.staging, image.lock);
        }
        if (error != FileError::None) {
            break;
        }
    }
    if (error == FileError::None) {
        for (std::size_t i = 0; i < n; ++i) {
            ImageTarget& image = *writers[i].image_;
            if (aside[i]) {
                posix::removeQuietly(image.lock, asideName(image.name.name));
            }
        }
        error = writers[0].image_->lock.sync();
        for (std::size_t i = 0; i < n && error == FileError::None; ++i) {
            error = posix::writeBackVirtualDisk(writers[i].image_->name.disk.file);
        }
        for (std::size_t i = 0; i < n; ++i) {
            writers[i].image_->staged = false;
            writers[i].abandon();
            inPlace.push_back(i);
        }
        return error;
    }

    // A rename refused part way: the last copy takes the undo name first, so that a run
    // killed from here on puts the old files back too; then each file gets its old one back.
    failed = placed;
    const ImageTarget& last = *writers[n - 1].image_;
    posix::renameEntry(last.lock, finishedName(last.name.name), undoName(last.name.name));
    for (std::size_t i = placed + 1; i-- > 0;) {
        const ImageTarget& image = *writers[i].image_;
        const std::string& name = image.name.name;
        bool back = true;
        if (aside[i]) {
            back = posix::renameEntry(image.lock, asideName(name), name) == FileError::None;
        } else if (i < placed) {
            posix::removeQuietly(image.lock, name);  // a new file, where there was none
            back = !imageEntryExists(image.name);
        }
        if (!back && i < placed) {
            inPlace.insert(inPlace.begin(), i);
        }
    }
    for (std::size_t i = n; i-- > 0;) {
        const ImageTarget& image = *writers[i].image_;
        posix::removeQuietly(image.lock, finishedName(image.name.name));
        posix::removeQuietly(image.lock, undoName(image.name.name));
    }
    writers[0].image_->lock.sync();
    posix::writeBackVirtualDisk(writers[0].image_->name.disk.file);
    for (SafeWriter& writer : writers) {
        writer.image_->staged = false;
        writer.abandon();
    }
    return error;
}

FileError SafeWriter::commitToImage() {
    const FileError result = finishImageStaging();
    return result != FileError::None ? result : placeInImage();
}

}  // namespace platform
