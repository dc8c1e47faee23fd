// Drive C inside a disk image on POSIX: the image found with stat() and pread(), its files
// handled through mtools, the image held with flock() while it is written.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "platform/ascii.hpp"
#include "platform/dos_name.hpp"
#include "platform/posix/drive_c.hpp"
#include "platform/posix/file_handle.hpp"
#include "platform/posix/mtools.hpp"
#include "platform/stop_request.hpp"

namespace platform {

namespace fs = std::filesystem;
using posix::runMtools;
using posix::toolError;
using posix::toolName;

namespace {

// stat() follows symbolic links, so a link to an image counts as a regular file, and a path that
// cannot be examined gives false. findDiskImage() hands this function to splitImageName() as its
// test.
bool isRegularFile(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Fills the whole sector or fails. pread() may return less than was asked: after 200 bytes the
// next call asks for the rest from at + 200. On an error the sector may be partly filled, so its
// contents count only with None.
FileError readSector(int fd, std::uint64_t at, Sector& sector) {
    std::size_t done = 0;
    while (done < sector.size()) {
        const ssize_t n =
            ::pread(fd, sector.data() + done, sector.size() - done, static_cast<off_t>(at + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return fileErrorFromErrno(errno);
        }
        if (n == 0) {
            return FileError::PathNotFound;  // shorter than a boot sector: no file system
        }
        done += static_cast<std::size_t>(n);
    }
    return FileError::None;
}

// Where the FAT file system of the image starts.
FileError locateFileSystem(const ImageChoice& choice, std::uint64_t& offset) {
    int fd;
    do {
        fd = ::open(choice.file.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return fileErrorFromErrno(errno);
    }
    Sector first{};
    FileError error = readSector(fd, 0, first);
    if (error == FileError::None) {
        // From here on the answer is "no file system" until a branch proves otherwise; offset is
        // written only together with None, so it keeps the caller's value on failure.
        error = FileError::PathNotFound;
        // Partition 0 means that none was asked for: the first sector may then itself be a FAT
        // boot sector, with the file system at byte 0. With a partition number this test is
        // skipped and the table decides.
        if (choice.partition == 0 && isFatBootSector(first)) {
            offset = 0;
            error = FileError::None;
        } else if (const auto table = partitionTable(first)) {
            // The result counts from 1 and 0 means no partition, hence the check below and the - 1
            // for the array index.
            const int chosen = choosePartition(*table, choice.partition);
            Sector boot{};
            if (chosen != 0) {
                // The sector number is widened before the multiplication; a 32-bit product would
                // wrap for a partition that starts 4 GiB or more into the image.
                const std::uint64_t at =
                    std::uint64_t{(*table)[static_cast<std::size_t>(chosen - 1)].firstSector} *
                    kSectorSize;
                // A table entry is believed only when a FAT boot sector lies where it points. A
                // failed read here also ends as PathNotFound, not as the read's own error.
                if (readSector(fd, at, boot) == FileError::None && isFatBootSector(boot)) {
                    offset = at;
                    error = FileError::None;
                }
            }
        }
    }
    ::close(fd);
    return error;
}

// Names inside an image have no leading slash, and the empty name is the root: "" and "CONFIG.SYS"
// give "CONFIG.SYS", "DOS" and "EDIT.COM" give "DOS/EDIT.COM".
std::string joinName(std::string_view dir, std::string_view base) {
    return dir.empty() ? std::string(base) : std::string(dir) + "/" + std::string(base);
}

// "DOS/EDIT.COM" gives "DOS", and a name without a slash gives the empty name of the root. The
// result points into name's characters, so these must outlive it.
std::string_view parentOf(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : name.substr(0, slash);
}

std::string_view baseOf(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    // The text must be longer than the prefix: a name that is nothing but the prefix does not
    // match, so finishInterruptedReplacements() cannot derive an empty target name from it.
    return text.size() > prefix.size() && equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// An unnamed file for mtools to write into: created in the temporary directory, unlinked.
int unnamedFile(FileError& error) {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR is treated like a missing one; otherwise the file would be created in the
    // root directory of the host.
    std::string name =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/bootmenu-XXXXXX";
    // mkstemp() writes the chosen name over the X characters, so unlink() gets the real name from
    // the same string. Once unlinked, the file lives as long as a descriptor is open on it, and no
    // error path has to delete it.
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = fileErrorFromErrno(errno);
        return -1;
    }
    ::unlink(name.c_str());
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    error = FileError::None;
    return fd;
}

// Reads from the start, wherever earlier writing left the offset. The data is appended to bytes,
// so callers pass an empty string, and after an error it may hold a part of the file.
FileError readAll(int fd, std::string& bytes) {
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        return fileErrorFromErrno(errno);
    }
    std::array<char, 64 * 1024> chunk{};
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return fileErrorFromErrno(errno);
        }
        if (n == 0) {
            return FileError::None;
        }
        bytes.append(chunk.data(), static_cast<std::size_t>(n));
    }
}

// Whether the file in the image holds exactly the bytes of the host file.
FileError sameBytes(const ImageName& inImage, const fs::path& host) {
    FileError error = FileError::None;
    // The image's side is fetched first, through mtools, into an unnamed file. A failing mtype is
    // reported with its own error and is not mistaken for a difference in the contents.
    const int copy = unnamedFile(error);
    if (copy < 0) {
        return error;
    }
    const auto typed = runMtools("mtype", inImage.disk, {toolName(inImage.name)}, copy);
    std::string back;
    if (!typed.ok()) {
        error = toolError(typed);
    } else {
        error = readAll(copy, back);
    }
    ::close(copy);
    if (error != FileError::None) {
        return error;
    }
    const int original = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (original < 0) {
        return fileErrorFromErrno(errno);
    }
    std::string expected;
    error = readAll(original, expected);
    ::close(original);
    if (error != FileError::None) {
        return error;
    }
    // Both contents are in memory in full here. A difference counts as an error of the medium: the
    // copy was reported as successful, yet other bytes came back.
    return back.size() == expected.size() && back == expected ? FileError::None
                                                              : FileError::MediaError;
}

// The names mtools lists in dir, without their directory; subdirectories are left out.
std::vector<std::string> listNames(const DiskImage& disk, std::string_view dir, FileError& error) {
    std::vector<std::string> names;
    const int out = unnamedFile(error);
    if (out < 0) {
        return names;
    }
    // With -b mdir prints one full name on each line and marks directories with a final "/"; -a
    // adds hidden files, so hidden leftovers are found too.
    const auto listed = runMtools("mdir", disk, {"-b", "-a", toolName(dir)}, out);
    std::string text;
    error = listed.ok() ? readAll(out, text) : toolError(listed);
    ::close(out);
    std::size_t start = 0;
    // The lines "::/DOS/" and "::/CONFIG.SYS" give the single name "CONFIG.SYS". After an error
    // the loop does not run and the list is empty, so callers must check error to tell a failure
    // from an empty directory.
    while (error == FileError::None && start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its newline; end is then the text's size, and start = end + 1
        // ends the loop.
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string_view entry(text.data() + start, end - start);
        if (!entry.empty() && entry.back() != '/') {
            names.emplace_back(baseOf(entry));
        }
        start = end + 1;
    }
    return names;
}

// Changes the directory without forcing it to the disk: the callers follow a successful rename
// with lock.sync() where the new name has to last.
FileError rename(const DiskImage& disk, const std::string& from, const std::string& to) {
    // -D o: an existing entry of the new name is replaced by the renamed file.
    const auto renamed = runMtools("mren", disk, {"-D", "o", toolName(from), toolName(to)});
    return renamed.ok() ? FileError::None : toolError(renamed);
}

// The result is dropped on purpose: the file may not exist, and callers that are handling an error
// want to report that one.
void removeQuietly(const DiskImage& disk, const std::string& name) {
    runMtools("mdel", disk, {toolName(name)});
}

}  // namespace

// There are two kinds of "no": isImage false means that the path names no image, while isImage
// true with an error means an image without a usable file system. disk.offset counts only when
// error is None.
ImageLookup findDiskImage(const fs::path& driveC) {
    ImageLookup lookup;
    const auto choice = splitImageName(driveC.string(), isRegularFile);
    if (!choice) {
        return lookup;
    }
    lookup.isImage = true;
    lookup.disk.file = choice->file;
    lookup.error = locateFileSystem(*choice, lookup.disk.offset);
    return lookup;
}

DosPath resolveInImage(std::string_view rest, const fs::path& driveC, const DiskImage& disk) {
    DosPath resolved{driveC, FileError::None, ImageName{disk, {}}};
    std::size_t start = 0;
    // The loop runs one step past the end so that the last part is handled like the others; the
    // size is tested first, so rest[i] is never read there.
    for (std::size_t i = 0; i <= rest.size(); ++i) {
        if (i == rest.size() || isDosSeparator(rest[i])) {
            // Leading, trailing and doubled separators make no empty parts. With "\" as a
            // separator, "\DOS\\EDIT.COM" becomes the image name "DOS/EDIT.COM", and an empty rest
            // leaves the root's empty name.
            if (i > start) {
                const std::string_view part = rest.substr(start, i - start);
                resolved.image->name = joinName(resolved.image->name, part);
                resolved.path /= std::string(part);
            }
            start = i + 1;
        }
    }
    return resolved;
}

// mdir also succeeds on a plain file, so "/." is added: "DOS/." can be listed only if DOS is a
// directory. A failure of mtools for another reason gives false as well.
bool isImageDirectory(const ImageName& name) {
    return name.name.empty() ||
           runMtools("mdir", name.disk, {"-b", "-a", toolName(name.name + "/.")}).ok();
}

// Succeeds for files and directories alike, so fileStatus() has to ask isImageDirectory() first to
// tell them apart.
bool imageEntryExists(const ImageName& name) {
    return name.name.empty() ||
           runMtools("mdir", name.disk, {"-b", "-a", toolName(name.name)}).ok();
}

bool isImageFileReadOnly(const ImageName& name) {
    if (name.name.empty()) {
        return false;
    }
    FileError error = FileError::None;
    const int out = unnamedFile(error);
    if (out < 0) {
        return false;
    }
    // mattrib lists the marks before the name: "  A    R     ::/CONFIG.SYS".
    const auto listed = runMtools("mattrib", name.disk, {toolName(name.name)}, out);
    std::string text;
    if (listed.ok()) {
        readAll(out, text);
    }
    ::close(out);
    // Only the text before "::/" is searched for the mark; otherwise the R in "::/README.TXT"
    // would make that file read-only. A missing file or a failed mattrib leaves no "::/" and gives
    // false.
    const std::size_t nameAt = text.find("::/");
    return nameAt != std::string::npos && text.substr(0, nameAt).find('R') != std::string::npos;
}

// One locked image, shared by the ImageLock objects of this process. Device and inode identify the
// file, so two paths to the same image are recognised as one. Copying is forbidden because two
// destructors would close the same descriptor.
struct HeldImage {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    HeldImage() = default;
    HeldImage(const HeldImage&) = delete;
    HeldImage& operator=(const HeldImage&) = delete;
    ~HeldImage() {
        if (fd >= 0) {
            ::close(fd);  // closing the only descriptor releases the flock
        }
    }
};

namespace {

constexpr int kLockRetryMs = 50;

// The images this process holds now, so that a second lock on one of them shares the first.
std::vector<std::weak_ptr<HeldImage>>& heldImages() {
    // Weak pointers keep the list from prolonging a lock: it ends with its last ImageLock, and
    // alreadyHeld() clears the dead entry at the next attempt.
    static std::vector<std::weak_ptr<HeldImage>> held;
    return held;
}

std::shared_ptr<HeldImage> alreadyHeld(const struct stat& st) {
    auto& held = heldImages();
    std::erase_if(held, [](const std::weak_ptr<HeldImage>& entry) { return entry.expired(); });
    for (const auto& entry : held) {
        auto image = entry.lock();
        if (image && image->device == st.st_dev && image->inode == st.st_ino) {
            return image;
        }
    }
    return nullptr;
}

// One attempt at the image's lock: held, Locked (another process holds it), or an error;
// joined tells a lock this process held already, running that a program runs from the image
// (its record locks), which no wait ends.
std::shared_ptr<HeldImage> tryImageLock(const DiskImage& disk, FileError& error, bool& joined,
                                        bool* running = nullptr) {
    joined = false;
    auto image = std::make_shared<HeldImage>();
    do {
        // Opened for writing although this code writes nothing through it: an image that may not
        // be written is refused here, before a tool starts to change it.
        image->fd = ::open(disk.file.c_str(), O_RDWR | O_CLOEXEC);
    } while (image->fd < 0 && errno == EINTR);
    struct stat st {};
    if (image->fd < 0 || ::fstat(image->fd, &st) != 0) {
        error = fileErrorFromErrno(errno);
        return nullptr;
    }
    // This must come before flock(), which treats a second open of the same file as a rival even
    // within one process: a nested take() would be refused as Locked. The descriptor opened above
    // is closed on return, and the shared one keeps its lock.
    if (auto shared = alreadyHeld(st)) {
        error = FileError::None;
        joined = true;
        return shared;
    }
    image->device = st.st_dev;
    image->inode = st.st_ino;
    int rc;
    do {
        // LOCK_NB makes this a single attempt that does not block; ImageLock::wait() adds the
        // waiting.
        rc = ::flock(image->fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        error = errno == EWOULDBLOCK ? FileError::Locked : fileErrorFromErrno(errno);
        return nullptr;
    }
    // Emulators hold record locks on the images they run; any of them refuses the image.
    struct flock probe {};
    // A write lock conflicts with both read and write locks of others, so this probe finds either
    // kind. The zeroed start and length cover the whole file, and F_OFD_GETLK requires the zeroed
    // l_pid.
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
#ifdef F_OFD_GETLK
    const int query = F_OFD_GETLK;
#else
    const int query = F_GETLK;
#endif
    // The query takes no lock: it sets l_type to F_UNLCK when nothing conflicts. On a conflict the
    // local image is destroyed on return, which also gives up the flock() taken above.
    if (::fcntl(image->fd, query, &probe) == 0 && probe.l_type != F_UNLCK) {
        error = FileError::Locked;
        if (running != nullptr) {
            *running = true;
        }
        return nullptr;
    }
    // Listed only after both kinds of lock have been checked, so a refused attempt cannot be
    // joined later.
    heldImages().push_back(image);
    error = FileError::None;
    return image;
}

}  // namespace

ImageLock ImageLock::take(const DiskImage& disk, FileError& error) {
    ImageLock lock;
    lock.held_ = tryImageLock(disk, error, lock.joined_);
    return lock;
}

ImageLock ImageLock::wait(const DiskImage& disk, int waitMs, FileError& error,
                          void (*notice)(void*), void* context) {
    ImageLock lock;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    bool told = false;
    for (;;) {
        bool running = false;
        // The attempt comes before the deadline is tested, so a waitMs of 0 still makes one try.
        // The clock is steady: setting the system's time neither shortens nor lengthens the wait.
        lock.held_ = tryImageLock(disk, error, lock.joined_, &running);
        // Another run's switch ends soon; an emulator running from the image does not.
        if (error != FileError::Locked || running || std::chrono::steady_clock::now() >= until) {
            return lock;
        }
        // The caller is told once, and only when a wait really follows; a lock gained or refused
        // at the first attempt gives no notice.
        if (!told && notice != nullptr) {
            notice(context);
        }
        told = true;
        if (!pauseUnlessStopped(kLockRetryMs)) {
            error = FileError::Interrupted;
            return lock;
        }
    }
}

// Needs a held lock, since held_ is used unchecked. fsync() covers the file's data whoever wrote
// it, so what the mtools processes wrote through their own descriptors is flushed as well.
FileError ImageLock::sync() const {
    int rc;
    do {
        rc = ::fsync(held_->fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? FileError::None : fileErrorFromErrno(errno);
}

FileError finishInterruptedReplacements(const DiskImage& disk, std::string_view dir,
                                        const ImageLock& lock) {
    FileError error = FileError::None;
    const auto names = listNames(disk, dir, error);
    if (error != FileError::None) {
        return error;
    }
    bool changed = false;
    // The prefix tells how far a stopped run came. A partial file may be incomplete and is
    // deleted; a finished one was compared with its source and takes its target's name. Only dir
    // itself is searched, not its subdirectories.
    for (const auto& name : names) {
        if (startsWithIgnoringCase(name, kPartialPrefix)) {
            removeQuietly(disk, joinName(dir, name));
            changed = true;
        } else if (startsWithIgnoringCase(name, kFinishedPrefix)) {
            const std::string target = name.substr(kFinishedPrefix.size());
            const FileError renamed = rename(disk, joinName(dir, name), joinName(dir, target));
            // The first error is kept, but the loop goes on: one file that cannot be renamed does
            // not hold up the others.
            error = error == FileError::None ? renamed : error;
            changed = true;
        }
    }
    if (changed && lock.held()) {
        const FileError synced = lock.sync();
        error = error == FileError::None ? synced : error;
    }
    return error;
}

namespace {

struct ReplaceNames {
    std::string partial;
    std::string finished;
};

// Both names lie in the target's own directory, so each later step is a rename within it, and the
// target's name can be recovered by cutting off the prefix.
ReplaceNames replaceNames(const ImageName& target) {
    const std::string_view dir = parentOf(target.name);
    const std::string base(baseOf(target.name));
    return {joinName(dir, std::string(kPartialPrefix) + base),
            joinName(dir, std::string(kFinishedPrefix) + base)};
}

}  // namespace

FileError stageImageFile(const ImageName& target, const fs::path& source, const ImageLock& lock,
                         StepHook hook) {
    const DiskImage& disk = target.disk;
    const std::string partial = replaceNames(target).partial;
    const auto copied = runMtools("mcopy", disk, {"-D", "o", source.string(), toolName(partial)});
    if (!copied.ok()) {
        removeQuietly(disk, partial);  // mcopy leaves no partial file on a full disk; be sure
        return toolError(copied);
    }
    // The copy is flushed before it is compared and long before the target changes. The sync's
    // error is looked at only after the hook, which may end the run at this point.
    FileError error = lock.sync();
    // A hook that returns false leaves the partial file behind, as a killed run would;
    // finishInterruptedReplacements() deletes it later.
    if (hook != nullptr && !hook(ReplaceStep::Copied)) {
        return FileError::DeviceIo;
    }
    if (error == FileError::None) {
        error = sameBytes(ImageName{disk, partial}, source);
    }
    if (error != FileError::None) {
        removeQuietly(disk, partial);
    }
    return error;
}

// The caller must know which stage was reached: after markImageFileFinished() the partial name no
// longer exists, and deleting it would leave the finished file to be installed by a later run.
void unstageImageFile(const ImageName& target, bool finished) {
    const ReplaceNames names = replaceNames(target);
    removeQuietly(target.disk, finished ? names.finished : names.partial);
}

FileError markImageFileFinished(const ImageName& target, const ImageLock& lock) {
    const auto [partial, finished] = replaceNames(target);
    // The turning point of a replacement: before this rename an interrupted run is undone, after
    // it the next run completes it. The sync below puts the new name on the disk before the old
    // file is touched.
    const FileError error = rename(target.disk, partial, finished);
    if (error != FileError::None) {
        removeQuietly(target.disk, partial);
        return error;
    }
    return lock.sync();
}

FileError placeFinishedImageFile(const ImageName& target, const ImageLock& lock) {
    const DiskImage& disk = target.disk;
    const std::string finished = replaceNames(target).finished;
    // The one window FAT cannot close: inside this run the old entry goes, then the new file
    // takes its name.
    FileError error = rename(disk, finished, target.name);
    if (error != FileError::None) {
        // With the old file still there the new one goes; without it, the next run finishes.
        if (imageEntryExists(target)) {
            removeQuietly(disk, finished);
        }
        return error;
    }
    return lock.sync();
}

// The second half of replaceImageFile(); the partial file must already be staged and compared. A
// hook that returns false makes the result DeviceIo and leaves the files as they are at that step.
FileError installImageFile(const ImageName& target, const ImageLock& lock, StepHook hook) {
    FileError error = markImageFileFinished(target, lock);
    if (hook != nullptr && !hook(ReplaceStep::Verified)) {
        return FileError::DeviceIo;
    }
    if (error == FileError::None) {
        error = placeFinishedImageFile(target, lock);
    }
    if (hook != nullptr && !hook(ReplaceStep::Replaced)) {
        return FileError::DeviceIo;
    }
    return error;
}

FileError replaceImageFile(const ImageName& target, const fs::path& source, const ImageLock& lock,
                           StepHook hook) {
    const FileError error = stageImageFile(target, source, lock, hook);
    return error != FileError::None ? error : installImageFile(target, lock, hook);
}

FileError readImageFile(const ImageName& name, int& fd) {
    // The caller gets -1 on every failure. On success it owns the descriptor of an unnamed host
    // file, set to its first byte.
    fd = -1;
    if (isImageDirectory(name)) {
        return FileError::AccessError;
    }
    FileError error = FileError::None;
    const int out = unnamedFile(error);
    if (out < 0) {
        return error;
    }
    const auto typed = runMtools("mtype", name.disk, {toolName(name.name)}, out);
    if (!typed.ok()) {
        ::close(out);
        error = toolError(typed);
        const std::string_view dir = parentOf(name.name);
        // DOS tells a missing file from a missing directory. For "NODIR/A.TXT" mtype's
        // FileNotFound becomes PathNotFound when NODIR is not a directory; a name in the root
        // needs no such check.
        if (error == FileError::FileNotFound && !dir.empty() &&
            !isImageDirectory(ImageName{name.disk, std::string(dir)})) {
            error = FileError::PathNotFound;
        }
        return error;
    }
    if (::lseek(out, 0, SEEK_SET) != 0) {
        error = fileErrorFromErrno(errno);
        ::close(out);
        return error;
    }
    fd = out;
    return FileError::None;
}

FileError removeImageFile(const ImageName& name) {
    FileError error = FileError::None;
    // One attempt without waiting: an image held by another process gives Locked at once, while a
    // lock of this process is joined. The lock lasts until the sync in the return statement is
    // done.
    const ImageLock lock = ImageLock::take(name.disk, error);
    if (error != FileError::None) {
        return error;
    }
    const auto removed = runMtools("mdel", name.disk, {toolName(name.name)});
    if (!removed.ok()) {
        return toolError(removed);
    }
    return lock.sync();
}

FileError renameImageFile(const ImageName& from, const ImageName& to) {
    FileError error = FileError::None;
    const ImageLock lock = ImageLock::take(from.disk, error);
    if (error != FileError::None) {
        return error;
    }
    // Only from's disk is used, so both names must belong to the same image. A file that already
    // has the new name is replaced.
    error = rename(from.disk, from.name, to.name);
    return error == FileError::None ? lock.sync() : error;
}

// The readers and writers of files.hpp on a name inside an image.

FileReader FileReader::open(const DosPath& name, FileError& error) {
    if (!name.image) {
        return open(name.path, error);
    }
    FileReader reader;
    {
        // A replacement that a killed run left half done is finished first, when the image
        // can be held; otherwise the file is read as it is.
        FileError lockError = FileError::None;
        const ImageLock lock = ImageLock::take(name.image->disk, lockError);
        // A joined lock means that an operation of this process is under way, and its staged files
        // look just like leftovers. The result of the clean-up is ignored, and the lock ends with
        // the block, before the file is read.
        if (lock.held() && !lock.joined()) {
            finishInterruptedReplacements(name.image->disk, "", lock);
        }
    }
    int fd = -1;
    error = readImageFile(*name.image, fd);
    reader.handle_ = adoptDescriptor(fd);
    return reader;
}

bool isDirectory(const DosPath& name) {
    return name.image ? isImageDirectory(*name.image) : isDirectory(name.path);
}

FileStatus fileStatus(const DosPath& name) {
    if (!name.image) {
        return fileStatus(name.path, Links::Own);
    }
    if (isImageDirectory(*name.image)) {
        return {FileKind::Directory, FileError::None};
    }
    if (imageEntryExists(*name.image)) {
        return {FileKind::Regular, FileError::None};
    }
    return {FileKind::Missing, FileError::FileNotFound};
}

bool isReadOnly(const DosPath& name) {
    if (name.image) {
        return isImageFileReadOnly(*name.image);
    }
    return writeProtected(name.path) || !writable(name.path);
}

FileReader FileReader::openRegular(const DosPath& name, FileError& error) {
    // A file of an image is read from a regular file of the host that holds its bytes.
    return name.image ? open(name, error) : openRegular(name.path, error);
}

SafeWriter SafeWriter::create(const DosPath& target, FileError& error, WriteOptions options) {
    if (!target.image) {
        return create(target.path, error, options);
    }
    // A FAT file system has no owners or modes: options have nothing to keep.
    SafeWriter writer;
    // The lock is kept with the target's name, so it lasts as long as the writer holds this
    // object. If a check below fails, the object is dropped on return and the image is free again.
    auto image = std::make_shared<ImageTarget>(ImageTarget{*target.image, ImageLock{}});
    const DiskImage& disk = image->name.disk;
    image->lock = ImageLock::take(disk, error);
    const std::string_view dir = parentOf(image->name.name);
    // Inside a switch that holds the image, its own staged files are not leftovers: the
    // switch finished what earlier runs left when it took the image.
    const bool fresh = !image->lock.joined();
    if (error == FileError::None && fresh) {
        error = finishInterruptedReplacements(disk, "", image->lock);
    }
    if (error == FileError::None && !dir.empty()) {
        // The directory is checked before anything is written, so a wrong path fails here and not
        // at commit. Its leftovers are cleared separately because the call above covers the root
        // alone.
        if (!isImageDirectory(ImageName{disk, std::string(dir)})) {
            error = FileError::PathNotFound;
        } else if (fresh) {
            error = finishInterruptedReplacements(disk, dir, image->lock);
        }
    }
    if (error == FileError::None &&
        (isImageDirectory(image->name) || isImageFileReadOnly(image->name))) {
        error = FileError::AccessError;  // as a directory or a read-only file is on a disk
    }
    if (error == FileError::None) {
        const char* tmp = std::getenv("TMPDIR");
        std::string temp =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/bootmenu-XXXXXX";
        // Unlike unnamedFile(), this file keeps its name: mcopy later opens it by path.
        // stageToImage() deletes it.
        const int fd = ::mkstemp(temp.data());
        if (fd < 0) {
            error = fileErrorFromErrno(errno);
        } else {
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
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
    // A second call does nothing, so finishImageStaging() and commitToImage() can both start here
    // whether or not the copy was staged before.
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
    // The handle is closed even after an earlier error, but a failed close counts only if nothing
    // failed before it. Flush and close must precede the staging, since mcopy reads the file by
    // its name.
    if (closeHandle(handle_) != 0 && result == FileError::None) {
        result = fileErrorFromErrno(errno);
    }
    if (result == FileError::None) {
        result = stageImageFile(image_->name, temp_, image_->lock);
    }
    // The host's temporary file has done its work once the image holds the checked copy.
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    if (result != FileError::None) {
        // pending_ is set after abandon(), so this result is what later calls find.
        abandon();
        pending_ = result;
        return result;
    }
    image_->staged = true;
    return FileError::None;
}

FileError SafeWriter::finishImageStaging() {
    FileError result = stageToImage();
    if (result == FileError::None) {
        result = markImageFileFinished(image_->name, image_->lock);
        // The two flags follow the file's name in the image: staged stands for the partial name,
        // finished for the finished one.
        image_->staged = false;
        image_->finished = result == FileError::None;
    }
    if (result != FileError::None) {
        abandon();
        pending_ = result;
    }
    return result;
}

// Needs a successful finishImageStaging() first, because it renames the finished file. The writer
// lets go of the image whether or not the rename works.
FileError SafeWriter::placeInImage() {
    const FileError result = placeFinishedImageFile(image_->name, image_->lock);
    image_->finished = false;  // in place, or left for the next run to finish
    abandon();
    pending_ = result;
    return result;
}

FileError SafeWriter::commitToImage() {
    FileError result = stageToImage();
    if (result == FileError::None) {
        result = installImageFile(image_->name, image_->lock);
        image_->staged = false;
    }
    abandon();  // the image is let go
    pending_ = result;
    return result;
}

// Holds one of two locks: dirFd for a directory of the host, or image for a disk image. Closing
// dirFd releases its flock().
struct DriveHold {
    int dirFd = -1;
    ImageLock image;
    DriveHold() = default;
    DriveHold(const DriveHold&) = delete;
    DriveHold& operator=(const DriveHold&) = delete;
    ~DriveHold() {
        if (dirFd >= 0) {
            ::close(dirFd);
        }
    }
};

DriveLock DriveLock::take(const fs::path& driveC, int waitMs, FileError& error,
                          void (*notice)(void*), void* context) {
    DriveLock lock;
    auto hold = std::make_shared<DriveHold>();
    error = FileError::None;
    if (!isDirectory(driveC)) {
        const ImageLookup image = findDiskImage(driveC);
        if (!image.isImage || image.error != FileError::None) {
            // A path that is neither a directory nor an image is PathNotFound; an image without a
            // usable file system reports its own error.
            error = image.isImage ? image.error : FileError::PathNotFound;
            return lock;
        }
        hold->image = ImageLock::wait(image.disk, waitMs, error, notice, context);
        if (hold->image.held()) {
            if (!hold->image.joined()) {
                // What a killed run left in the root, before this switch stages its own.
                finishInterruptedReplacements(image.disk, "", hold->image);
            }
            lock.hold_ = std::move(hold);
        }
        return lock;
    }
    // The directory itself is locked: nothing is created in it for the lock's sake.
    do {
        // An empty path stands for the current directory. O_DIRECTORY makes the open fail if the
        // path has meanwhile become something else.
        hold->dirFd =
            ::open(driveC.empty() ? "." : driveC.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (hold->dirFd < 0 && errno == EINTR);
    if (hold->dirFd < 0) {
        error = fileErrorFromErrno(errno);
        return lock;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    bool told = false;
    // The same waiting as in ImageLock::wait(): one attempt at least, one notice at most, and a
    // pause that a stop request can end. A signal during flock() repeats the attempt at once.
    while (::flock(hold->dirFd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            error = fileErrorFromErrno(errno);
            return lock;
        }
        if (std::chrono::steady_clock::now() >= until) {
            error = FileError::Locked;
            return lock;
        }
        if (!told && notice != nullptr) {
            notice(context);
        }
        told = true;
        if (!pauseUnlessStopped(kLockRetryMs)) {
            error = FileError::Interrupted;
            return lock;
        }
    }
    // Handed over only once the lock is held. On the error returns above hold_ stays empty, and
    // the local object closes the descriptor.
    lock.hold_ = std::move(hold);
    return lock;
}

}  // namespace platform
