#pragma once
// Drive C inside a disk image: finding the FAT file system the drive-C name points at, and
// reading, replacing, removing and renaming its files through mtools.
//
// A file is replaced in three steps. Staging copies it in under a partial name, reads it back
// and compares it byte for byte; marking it ready renames it to a finished name; committing
// renames it over the old file and gives it the old file's DOS marks. A switch stages both
// files of its pair (and checks the FAT again) before it marks the first ready, so a finished
// copy in a directory means every copy beside it is whole: whoever finds one puts every copy
// there in place, and whoever finds only partial copies removes them. Both temporary names
// fit one 8.3 directory entry ("~HHHHHHH.$P$" and "~HHHHHHH.$N$", the H a hash of the file's
// name), so a replacement needs one free entry beside the old file. FAT has no atomic rename
// over an existing name, so the commit removes the old entry and then renames the new one, in
// one mtools run; a run killed inside it leaves the new file whole under its finished name,
// and the next use of the directory puts it in place. A switch keeps each old file under a
// second name ("~HHHHHHH.$O$") until both new ones are in place, so that a rename refused
// part way puts the old files back, marking that with an undo name ("~HHHHHHH.$U$") that a
// later run, finding it, completes.
//
// image_open.cpp opens the image and finds its FAT, image_lock.cpp holds it, image_check.cpp
// checks its file system, image_files.cpp reads and changes its files, image_recovery.cpp
// finishes what an interrupted replacement left, and image_reader_writer.cpp is the reader and
// writer of files.hpp inside it.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "disk/partition_table.hpp"
#include "platform/files.hpp"
#include "platform/generic/dos_path_files.hpp"

namespace platform {

struct ImageLookup {
    bool isImage = false;  // driveC names a regular file (with or without a partition suffix)
    DiskImage disk;
    FileError error = FileError::None;  // PathNotFound: no FAT file system where it points
    std::string why;  // for PathNotFound: what is there instead ("partition 3: the disk has 2")
};

// The image that driveC names. Costs one stat() when driveC is a directory.
ImageLookup findDiskImage(const std::filesystem::path& driveC);

// rest: a DOS name after its drive ("\dos\himem.sys"); path stands for the file in messages.
DosPath resolveInImage(std::string_view rest, const std::filesystem::path& driveC,
                       const DiskImage& disk);

// Opens the file that holds the image: the one place an image is opened. For writing, a file
// without write permission in its mode is refused (AccessError), whoever runs the program.
// fd is the open descriptor (close-on-exec) or -1.
FileError openImageFile(const DiskImage& disk, bool forWriting, int& fd);

// The DOS marks of a file in the image.
struct DosMarks {
    bool found = false;
    bool readOnly = false;
    bool hidden = false;
    bool system = false;
    bool archive = false;
};
DosMarks imageFileMarks(const ImageName& name);

// The image held for writing: an advisory lock (flock) of this process on the open image. An
// image that another process holds locked (record locks as emulators take them, or a flock
// while it has the image open for writing) or simply holds open for writing (as DOSBox does)
// is refused with FileError::Locked, and why says who. A reader's flock is gone around: the
// image is then held without one.
// Locks this process takes on one image share one descriptor and its flock, so a switch that
// holds the image can open writers into it; the flock goes with the last of them.
struct ImageLockShare;
class ImageWriteLock {
  public:
    ImageWriteLock() = default;

    static ImageWriteLock take(const DiskImage& disk, FileError& error, std::string* why = nullptr);
    // The same, waiting up to waitMs for another run's flock (a switch ends soon; an emulator
    // holding the image does not, and is refused at once). notice is called once when the
    // wait begins; a request to end while waiting is Interrupted.
    static ImageWriteLock wait(const DiskImage& disk, int waitMs, FileError& error,
                               void (*notice)(void*), void* context, std::string* why = nullptr);
    bool held() const { return held_ != nullptr; }
    // Whether this lock joined one the process held already (a switch's): what the image
    // holds under the replacement names is then that switch's own work, not a leftover.
    bool joined() const { return joined_; }
    // True once for each hold of the image by this process, for its first change: what a
    // killed run left under the replacement names is finished then, before this process
    // stages anything of its own there.
    bool firstChange() const;
    // The disk's bytes: the image or device itself, or a virtual disk's raw copy.
    int fd() const;
    const DiskImage& disk() const;
    // Makes what mtools wrote to the image durable.
    FileError sync() const;

  private:
    std::shared_ptr<ImageLockShare> held_;
    bool joined_ = false;
};

// Whether this process holds the image that file names (a switch's lock on it).
bool heldByThisProcess(const std::filesystem::path& file);

// The other process that has the image open for writing, as "dosbox (process 1234)"; "" when
// none is seen. Found as fuser finds it: the image's device and inode among /proc/*/fd, with
// the descriptor's flags in /proc/*/fdinfo.
// passing, when given, tells whether the holder is one that lets the image go soon (another
// run of this program, or a program it starts).
std::string imageHolder(int imageFd, bool* passing = nullptr);

// Whether the FAT file system of the image is sound enough to write: its FAT copies agree,
// and fsck.fat -n (when installed) finds nothing on an image whose file system starts at its
// first byte. MediaError when not; why says what was found.
FileError checkImageFileSystem(const ImageWriteLock& lock, std::string& why);

// The temporary names of a replacement of name ("DIR/CONFIG.SYS"), beside it; a switch of a
// pair also keeps each old file under a second name until both new ones are in place, and
// marks a switch that puts its old files back after a refused rename with an undo name.
std::string partialName(std::string_view name);
std::string finishedName(std::string_view name);
std::string asideName(std::string_view name);
std::string undoName(std::string_view name);

// Ends what an interrupted replacement or switch in name's directory left, whole: when a
// finished copy is there, every copy is put in place; otherwise every partial copy is removed.
// done, when given, receives a line for the user saying which it was (empty when neither).
FileError finishInterruptedReplacement(const ImageName& name, const ImageWriteLock& lock,
                                       std::string* done = nullptr);

// A file staged beside its target, verified, waiting to be committed.
struct StagedImageFile {
    ImageName target;
    DosMarks marks;  // of the old file, given to the new one
};

enum class ReplaceStep { Copied, Verified, Ready, Replaced };
// Called after each step; false stops there, as a run killed at that point would.
using StepHook = bool (*)(ReplaceStep);

// Copies the host file source in under the partial name and compares it. On failure nothing
// of it is left.
FileError stageImageFile(StagedImageFile& staged, const std::filesystem::path& source,
                         const ImageWriteLock& lock, StepHook hook = nullptr);
// Renames a staged file to its finished name: from here on a run killed leaves it, and every
// other copy staged beside it, to be put in place by the next.
FileError markImageFileReady(const StagedImageFile& staged, const ImageWriteLock& lock);
// Removes a staged file that is not to be committed; the target stays as it was.
void abandonImageFile(const StagedImageFile& staged, const ImageWriteLock& lock);
// Puts a staged file in place of its target.
FileError commitImageFile(const StagedImageFile& staged, const ImageWriteLock& lock,
                          StepHook hook = nullptr);

// Replaces target with the bytes of the host file source, whole or not at all: stage, then
// commit.
FileError replaceImageFile(const ImageName& target, const std::filesystem::path& source,
                           const ImageWriteLock& lock, StepHook hook = nullptr);

// Reads a file of the image into an unnamed temporary file; fd is positioned at its start.
FileError readImageFile(const ImageName& name, int& fd);

// removeImageFile and renameImageFile: generic/dos_path_files.hpp.

// What a SafeWriter writing into an image holds: the target, the lock, and the old file's
// marks.
struct ImageTarget {
    ImageName name;
    ImageWriteLock lock;
    DosMarks marks;
    StagedImageFile staging;  // once staged: the checked copy under its finished name
    bool staged = false;
};

}  // namespace platform
