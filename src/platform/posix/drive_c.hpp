#pragma once
// Drive C inside a disk image: finding the FAT file system the drive-C name points at, and
// reading, replacing, removing and renaming its files through mtools.
//
// A file is replaced in four steps: it is copied in under a partial name, read back and
// compared byte for byte, renamed to a finished name, and renamed over the old file. FAT has
// no atomic rename over an existing name, so the last step removes the old entry and then
// renames the new one, in one mtools run; a run killed inside it leaves the new file whole
// under its finished name, and the next use of the image puts it in place.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/disk_image.hpp"
#include "platform/files.hpp"

namespace platform {

// The names a replacement goes through, beside the file it replaces.
inline constexpr std::string_view kPartialPrefix = "bootmenu-part~";
inline constexpr std::string_view kFinishedPrefix = "bootmenu-new~";

struct ImageLookup {
    bool isImage = false;  // driveC names a regular file (with or without a partition suffix)
    DiskImage disk;
    FileError error = FileError::None;  // PathNotFound: no FAT file system where it points
};

// The image that driveC names. Costs one stat() when driveC is a directory.
ImageLookup findDiskImage(const std::filesystem::path& driveC);

// rest: a DOS name after its drive ("\dos\himem.sys"); path stands for the file in messages.
DosPath resolveInImage(std::string_view rest, const std::filesystem::path& driveC,
                       const DiskImage& disk);

bool isImageDirectory(const ImageName& name);
bool imageEntryExists(const ImageName& name);
// Whether the file has the DOS read-only mark, which keeps it from being replaced or deleted.
bool isImageFileReadOnly(const ImageName& name);

// The image held for writing: an advisory lock (flock) of this process. An image that
// another process holds locked, with flock or with record locks as emulators take them, is
// refused with FileError::Locked.
// Locks this process takes on one image share one descriptor and its flock, so a switch that
// holds the image can open writers into it; the flock goes with the last of them.
struct HeldImage;
class ImageLock {
  public:
    ImageLock() = default;

    static ImageLock take(const DiskImage& disk, FileError& error);
    // The same, waiting up to waitMs for another process's lock (see DriveLock).
    static ImageLock wait(const DiskImage& disk, int waitMs, FileError& error,
                          void (*notice)(void*), void* context);
    bool held() const { return held_ != nullptr; }
    // Whether this lock joined one the process held already (a switch's): what the image
    // holds under the replacement names is then that switch's own work, not a leftover.
    bool joined() const { return joined_; }
    // Makes what mtools wrote to the image durable.
    FileError sync() const;

  private:
    std::shared_ptr<HeldImage> held_;
    bool joined_ = false;
};

// Ends what an interrupted replacement in dir ("" is the root) left: a partial file is
// removed, a finished one is renamed over the file it was for.
FileError finishInterruptedReplacements(const DiskImage& disk, std::string_view dir,
                                        const ImageLock& lock);

enum class ReplaceStep { Copied, Verified, Replaced };
// Called after each step; false stops there, as a run killed at that point would.
using StepHook = bool (*)(ReplaceStep);

// Replaces target with the bytes of the host file source, whole or not at all.
FileError replaceImageFile(const ImageName& target, const std::filesystem::path& source,
                           const ImageLock& lock, StepHook hook = nullptr);
// The two halves of it, for a pair put in place together: the copy under the partial name,
// checked; then the renames over the target.
FileError stageImageFile(const ImageName& target, const std::filesystem::path& source,
                         const ImageLock& lock, StepHook hook = nullptr);
FileError installImageFile(const ImageName& target, const ImageLock& lock, StepHook hook = nullptr);
// installImageFile's two steps: the checked copy renamed to its finished name (from then on
// the next run puts it in place), and the finished copy renamed over the target.
FileError markImageFileFinished(const ImageName& target, const ImageLock& lock);
FileError placeFinishedImageFile(const ImageName& target, const ImageLock& lock);
// Removes what stageImageFile left for target (under its finished name, once marked).
void unstageImageFile(const ImageName& target, bool finished = false);

// Reads a file of the image into an unnamed temporary file; fd is positioned at its start.
FileError readImageFile(const ImageName& name, int& fd);

FileError removeImageFile(const ImageName& name);
FileError renameImageFile(const ImageName& from, const ImageName& to);

// What a SafeWriter writing into an image holds: the target and the lock.
struct ImageTarget {
    ImageName name;
    ImageLock lock;
    bool staged = false;    // the copy is in the image under its partial name
    bool finished = false;  // ... or under its finished name, not yet in place
};

}  // namespace platform
