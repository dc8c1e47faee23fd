// Drive C inside a disk image on POSIX: the image opened by the program, its FAT read in place
// with pread(), its files written and read out through mtools (given the open image, never its
// name), the image held with flock() while it is written.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "disk/fat_volume.hpp"
#include "dos/dos_name.hpp"
#include "platform/posix/drive_c/block_device.hpp"
#include "platform/posix/drive_c/drive_c.hpp"
#include "platform/posix/drive_c/mtools.hpp"
#include "platform/posix/drive_c/virtual_disk.hpp"
#include "platform/posix/file_handle.hpp"
#include "platform/user_notes.hpp"
#include "text/ascii.hpp"

namespace platform {

namespace fs = std::filesystem;
using posix::runMtools;
using posix::ToolCall;
using posix::toolError;
using posix::ToolImage;
using posix::toolName;
using posix::ToolResult;

namespace {

// Every mtools program a replacement may start; all are looked for before anything is
// written.
constexpr std::initializer_list<const char*> kWritingTools = {"mcopy", "mren", "mdel", "mattrib"};
// The names an earlier version used for its temporaries: still finished when found.
constexpr std::string_view kOldPartialPrefix = "bootmenu-part~";
constexpr std::string_view kOldFinishedPrefix = "bootmenu-new~";
constexpr std::string_view kPartialExtension = ".$P$";
constexpr std::string_view kFinishedExtension = ".$N$";

// A descriptor closed when it goes.
struct OpenFd {
    int fd = -1;
    OpenFd() = default;
    explicit OpenFd(int from) : fd(from) {}
    OpenFd(const OpenFd&) = delete;
    OpenFd& operator=(const OpenFd&) = delete;
    ~OpenFd() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

FileError readAt(int fd, std::uint64_t at, std::span<std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return fileErrorFromErrno(errno);
        }
        if (n == 0) {
            return FileError::PathNotFound;  // shorter than it says: no file system
        }
        done += static_cast<std::size_t>(n);
    }
    return FileError::None;
}

// Where the FAT file system of the image starts.
FileError locateFileSystem(const ImageChoice& choice, std::uint64_t& offset) {
    OpenFd image;
    const FileError opened = openImageFile(DiskImage{choice.file, 0}, false, image.fd);
    if (opened != FileError::None) {
        return opened;
    }
    Sector first{};
    FileError error = readAt(image.fd, 0, first);
    if (error != FileError::None) {
        return error;
    }
    if (choice.partition == 0 && isFatBootSector(first)) {
        offset = 0;
        return FileError::None;
    }
    if (const auto table = partitionTable(first)) {
        const int chosen = choosePartition(*table, choice.partition);
        Sector boot{};
        if (chosen != 0) {
            const std::uint64_t at =
                std::uint64_t{(*table)[static_cast<std::size_t>(chosen - 1)].firstSector} *
                kSectorSize;
            if (readAt(image.fd, at, boot) == FileError::None && isFatBootSector(boot)) {
                offset = at;
                return FileError::None;
            }
        }
    }
    return FileError::PathNotFound;
}

std::string joinName(std::string_view dir, std::string_view base) {
    return dir.empty() ? std::string(base) : std::string(dir) + "/" + std::string(base);
}

std::string_view parentOf(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : name.substr(0, slash);
}

std::string_view baseOf(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() > prefix.size() && equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    return text.size() > suffix.size() &&
           equalsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

// "~HHHHHHH" for a file name: 35 bits of its FNV-1a hash (upper case), in digits and letters.
std::string hashedBase(std::string_view base) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : upper(base)) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
    std::string out = "~";
    for (int i = 0; i < 7; ++i) {
        out += kDigits[hash & 31];
        hash >>= 5;
    }
    return out;
}

bool isPartialName(std::string_view base) {
    return (base.size() == 12 && base.front() == '~' &&
            endsWithIgnoringCase(base, kPartialExtension)) ||
           startsWithIgnoringCase(base, kOldPartialPrefix);
}

ToolResult run(const ImageWriteLock& lock, const ToolCall& call) {
    return runMtools(ToolImage{lock.fd(), lock.disk().offset}, call);
}

// The image opened for reading alone, without a lock: a reader's runs get it.
struct ReadingImage {
    OpenFd file;
    std::uint64_t offset = 0;
    FileError error = FileError::None;
    explicit ReadingImage(const DiskImage& disk) : offset(disk.offset) {
        error = openImageFile(disk, false, file.fd);
    }
    ToolResult run(const ToolCall& call) const {
        return runMtools(ToolImage{file.fd, offset}, call);
    }
};

// The file system of an image open at fd, read in place.
std::optional<FatVolume> volumeOf(int fd, std::uint64_t offset, std::string& why) {
    return FatVolume::open(
        [fd](std::uint64_t at, std::span<std::uint8_t> bytes) {
            return readAt(fd, at, bytes) == FileError::None;
        },
        offset, why);
}

std::optional<FatEntry> findEntry(int fd, std::uint64_t offset, std::string_view name) {
    std::string why;
    const auto volume = volumeOf(fd, offset, why);
    return volume ? volume->find(name) : std::nullopt;
}

// The names in dir, without their directory; a subdirectory ends in "/".
std::vector<std::string> listNames(const ImageWriteLock& lock, std::string_view dir,
                                   FileError& error) {
    std::vector<std::string> names;
    std::string why;
    const auto volume = volumeOf(lock.fd(), lock.disk().offset, why);
    const auto entries = volume ? volume->list(dir) : std::nullopt;
    if (!entries) {
        error = FileError::MediaError;
        return names;
    }
    error = FileError::None;
    for (const auto& entry : *entries) {
        names.push_back(entry.name + (entry.isDirectory() ? "/" : ""));
    }
    return names;
}

FileError rename(const ImageWriteLock& lock, const std::string& from, const std::string& to) {
    // -D o: an existing entry of the new name is replaced by the renamed file.
    const auto renamed = run(lock, ToolCall{"mren", {"-D", "o", toolName(from), toolName(to)}});
    return renamed.ok() ? FileError::None : toolError(renamed);
}

void removeQuietly(const ImageWriteLock& lock, const std::string& name) {
    run(lock, ToolCall{"mdel", {toolName(name)}});
}

// Whether the file in the image holds exactly the bytes of the host file: both are read a
// piece at a time and compared, and their lengths.
FileError sameBytes(const ImageWriteLock& lock, const std::string& inImage, int original) {
    struct stat st {};
    if (::fstat(original, &st) != 0) {
        return fileErrorFromErrno(errno);
    }
    const auto entry = findEntry(lock.fd(), lock.disk().offset, inImage);
    if (!entry || entry->isDirectory() || entry->size != static_cast<std::uint64_t>(st.st_size)) {
        return FileError::MediaError;
    }
    std::vector<std::uint8_t> expected(64 * 1024);
    std::uint64_t at = 0;
    FileError error = FileError::None;
    std::string why;
    const auto volume = volumeOf(lock.fd(), lock.disk().offset, why);
    const bool same = volume && volume->read(*entry, [&](std::span<const std::uint8_t> piece) {
        if (piece.size() > expected.size()) {
            expected.resize(piece.size());
        }
        const std::span<std::uint8_t> want(expected.data(), piece.size());
        error = readAt(original, at, want);
        at += piece.size();
        return error == FileError::None && std::equal(piece.begin(), piece.end(), want.begin());
    });
    if (error != FileError::None && error != FileError::PathNotFound) {
        return error;
    }
    return same && at == entry->size ? FileError::None : FileError::MediaError;
}

std::uint16_t le16(std::span<const std::uint8_t> s, std::size_t at) {
    return static_cast<std::uint16_t>(s[at] | (s[at + 1] << 8));
}

std::uint32_t le32(std::span<const std::uint8_t> s, std::size_t at) {
    return static_cast<std::uint32_t>(s[at]) | (static_cast<std::uint32_t>(s[at + 1]) << 8) |
           (static_cast<std::uint32_t>(s[at + 2]) << 16) |
           (static_cast<std::uint32_t>(s[at + 3]) << 24);
}

// Whether every copy of the FAT holds the bytes of the first, compared a piece at a time.
FileError fatCopiesAgree(int fd, std::uint64_t offset, std::string& why) {
    Sector boot{};
    if (readAt(fd, offset, boot) != FileError::None) {
        why = "its boot sector cannot be read";
        return FileError::MediaError;
    }
    const std::uint64_t sectorBytes = le16(boot, 11);
    const std::uint64_t fatSectors = le16(boot, 22) != 0 ? le16(boot, 22) : le32(boot, 36);
    const unsigned fats = boot[16];
    if (fatSectors == 0 || sectorBytes == 0) {
        why = "its boot sector gives no FAT";
        return FileError::MediaError;
    }
    const std::uint64_t fatStart = offset + std::uint64_t{le16(boot, 14)} * sectorBytes;
    const std::uint64_t fatBytes = fatSectors * sectorBytes;
    std::vector<std::uint8_t> first(64 * 1024);
    std::vector<std::uint8_t> other(first.size());
    for (std::uint64_t at = 0; at < fatBytes; at += first.size()) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(first.size(), fatBytes - at));
        if (readAt(fd, fatStart + at, std::span(first.data(), n)) != FileError::None) {
            why = "its FAT cannot be read";
            return FileError::MediaError;
        }
        if (at == 0 && first[0] != boot[21]) {
            why = "its FAT does not begin with the disk's media byte";
            return FileError::MediaError;
        }
        for (unsigned copy = 1; copy < fats; ++copy) {
            if (readAt(fd, fatStart + copy * fatBytes + at, std::span(other.data(), n)) !=
                    FileError::None ||
                std::memcmp(first.data(), other.data(), n) != 0) {
                why = "the copies of its FAT differ";
                return FileError::MediaError;
            }
        }
    }
    return FileError::None;
}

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

}  // namespace

FileError openImageFile(const DiskImage& disk, bool forWriting, int& fd) {
    fd = -1;
    int opened;
    do {
        opened = ::open(disk.file.c_str(), (forWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    } while (opened < 0 && errno == EINTR);
    struct stat st {};
    if (opened < 0) {
        const int err = errno;
        if (forWriting && (err == EACCES || err == EPERM) && ::stat(disk.file.c_str(), &st) == 0 &&
            (st.st_mode & 0222) == 0) {
            return FileError::AccessError;
        }
        return fileErrorFromErrno(err);
    }
    OpenFd image(opened);
    if (::fstat(image.fd, &st) != 0) {
        return fileErrorFromErrno(errno);
    }
    // A disk is an image file or a block device (a card, a stick: block_device.hpp).
    if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) {
        return FileError::AccessError;
    }
    // As a start-up file is: no write permission in its mode is read-only, even for root.
    if (forWriting && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) {
        return FileError::AccessError;
    }
    fd = std::exchange(image.fd, -1);
    return FileError::None;
}

ImageLookup findDiskImage(const fs::path& driveC) {
    ImageLookup lookup;
    // A block device is a disk as an image file is (block_device.hpp).
    auto choice = splitImageName(driveC.string(), posix::isDiskFile);
    if (!choice) {
        return lookup;
    }
    lookup.isImage = true;
    // A virtual disk is read and written through its raw copy (virtual_disk.hpp).
    const fs::path named = choice->file;
    lookup.error = posix::rawViewOf(choice->file);
    lookup.disk.file = choice->file;
    if (lookup.error == FileError::None) {
        lookup.error = locateFileSystem(*choice, lookup.disk.offset);
    }
    if (lookup.error == FileError::AccessError && posix::isBlockDevice(named)) {
        posix::explainDeviceAccess(named);
    }
    return lookup;
}

DosPath resolveInImage(std::string_view rest, const fs::path& driveC, const DiskImage& disk) {
    DosPath resolved{driveC, FileError::None, ImageName{disk, {}}};
    std::size_t start = 0;
    for (std::size_t i = 0; i <= rest.size(); ++i) {
        if (i == rest.size() || isDosSeparator(rest[i])) {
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

// What one process holds of one image: the descriptor its flock is on and, for a virtual
// disk, its raw copy's; shared by every lock of the process on that image.
struct ImageLockShare {
    int fd = -1;       // what is held and locked: the image, the device, the virtual disk
    int content = -1;  // a virtual disk's raw copy, opened for writing; -1 for the others
    dev_t device = 0;  // what disk.file names, by which a second lock finds this one
    ino_t inode = 0;
    DiskImage disk;
    ImageLockShare() = default;
    ImageLockShare(const ImageLockShare&) = delete;
    ImageLockShare& operator=(const ImageLockShare&) = delete;
    ~ImageLockShare() {
        if (content >= 0) {
            ::close(content);
        }
        if (fd >= 0) {
            ::close(fd);  // closing the only descriptor releases the flock
        }
    }
};

namespace {

// The images this process holds now, so that a second lock on one of them shares the first.
std::vector<std::weak_ptr<ImageLockShare>>& heldImages() {
    static std::vector<std::weak_ptr<ImageLockShare>> held;
    return held;
}

std::shared_ptr<ImageLockShare> alreadyHeld(const struct stat& st) {
    auto& held = heldImages();
    std::erase_if(held, [](const std::weak_ptr<ImageLockShare>& entry) { return entry.expired(); });
    for (const auto& entry : held) {
        auto image = entry.lock();
        if (image && image->device == st.st_dev && image->inode == st.st_ino) {
            return image;
        }
    }
    return nullptr;
}

// One attempt at the image's lock: held, Locked, or an error. joined tells a lock this
// process held already; running, that what refuses the image is no other run of this
// program's switch (an emulator's record lock, a program holding it open), which no wait ends.
std::shared_ptr<ImageLockShare> tryImageLock(const DiskImage& disk, FileError& error, bool& joined,
                                             bool& running, std::string* why) {
    joined = false;
    running = false;
    struct stat named {};
    if (::stat(disk.file.c_str(), &named) == 0) {
        if (auto shared = alreadyHeld(named)) {
            error = FileError::None;
            joined = true;
            return shared;
        }
    }
    auto image = std::make_shared<ImageLockShare>();
    image->device = named.st_dev;
    image->inode = named.st_ino;
    image->disk = disk;
    int& fd = image->fd;
    // A virtual disk is held as itself, not its raw copy; a block device only when no file
    // system on it is mounted and no other program uses it.
    if (posix::isVirtualDiskCopy(disk.file)) {
        fd = posix::openVirtualDiskForWriting(disk.file, error);
    } else if (posix::isBlockDevice(disk.file)) {
        fd = posix::openBlockDeviceForWriting(disk.file, error);
    } else {
        error = openImageFile(disk, true, fd);
    }
    if (error != FileError::None || fd < 0) {
        running = true;  // nothing that a wait changes
        if (why != nullptr && error == FileError::AccessError && (named.st_mode & 0222) == 0) {
            *why = disk.file.string() + " has no write permission in its mode; nothing was written";
        }
        return nullptr;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        error = errno == EWOULDBLOCK ? FileError::Locked : fileErrorFromErrno(errno);
        running = error != FileError::Locked;
        if (why != nullptr && error == FileError::Locked) {
            const std::string holder = imageHolder(fd);
            *why = disk.file.string() + " is locked by " +
                   (holder.empty() ? std::string("another program") : holder) + "; close it first";
        }
        return nullptr;
    }
    // Emulators hold record locks on the images they run; any of them refuses the image.
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
#ifdef F_OFD_GETLK
    const int query = F_OFD_GETLK;
#else
    const int query = F_GETLK;
#endif
    bool passing = false;
    std::string holder = imageHolder(fd, &passing);
    bool recordLocked = false;
    if (::fcntl(fd, query, &probe) == 0 && probe.l_type != F_UNLCK) {
        recordLocked = true;
        if (holder.empty()) {
            holder = "another program";
        }
    }
    // Others hold it open without any lock (DOSBox): what they cache would overwrite ours.
    // Another run reading the image (its mtools) is waited for, as its lock would be.
    if (!holder.empty()) {
        error = FileError::Locked;
        running = recordLocked || !passing;
        if (why != nullptr) {
            *why = disk.file.string() + " is open in " + holder + "; close it first";
        }
        return nullptr;
    }
    // A virtual disk is held above; mtools and the checks work on its raw copy.
    if (posix::isVirtualDiskCopy(disk.file)) {
        error = openImageFile(disk, true, image->content);
        if (error != FileError::None) {
            running = true;
            return nullptr;
        }
    }
    heldImages().push_back(image);
    error = FileError::None;
    return image;
}

}  // namespace

bool heldByThisProcess(const fs::path& file) {
    struct stat named {};
    return ::stat(file.c_str(), &named) == 0 && alreadyHeld(named) != nullptr;
}

ImageWriteLock ImageWriteLock::take(const DiskImage& disk, FileError& error, std::string* why) {
    ImageWriteLock lock;
    bool running = false;
    lock.held_ = tryImageLock(disk, error, lock.joined_, running, why);
    return lock;
}

ImageWriteLock ImageWriteLock::wait(const DiskImage& disk, int waitMs, FileError& error,
                                    void (*notice)(void*), void* context, std::string* why) {
    ImageWriteLock lock;
    std::string reason;
    error = waitWhileBusy(waitMs, notice, context, [&](FileError& tried) {
        bool running = false;
        reason.clear();
        lock.held_ = tryImageLock(disk, tried, lock.joined_, running, &reason);
        // Another run's switch ends soon; an emulator running from the image does not.
        return tried == FileError::Locked && !running;
    });
    if (why != nullptr && error != FileError::Interrupted) {
        *why = std::move(reason);
    }
    return lock;
}

int ImageWriteLock::fd() const {
    if (!held_) {
        return -1;
    }
    return held_->content >= 0 ? held_->content : held_->fd;
}

const DiskImage& ImageWriteLock::disk() const {
    static const DiskImage none{};
    return held_ ? held_->disk : none;
}

FileError ImageWriteLock::sync() const {
    int rc;
    do {
        rc = ::fsync(fd());
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? FileError::None : fileErrorFromErrno(errno);
}

namespace {

// Whether the kernel grants a write lease on the image, which it does only while no other
// descriptor anywhere has the file open: then no process needs to be looked for. The lease
// is given back at once.
bool openNowhereElse(int imageFd) {
#ifdef F_SETLEASE
    if (::fcntl(imageFd, F_SETLEASE, F_WRLCK) == 0) {
        ::fcntl(imageFd, F_SETLEASE, F_UNLCK);
        return true;
    }
#endif
    (void)imageFd;
    return false;  // held elsewhere, or leases not to be had here: look
}

}  // namespace

std::string imageHolder(int imageFd, bool* passing) {
    if (passing != nullptr) {
        *passing = false;
    }
    struct stat image {};
    if (openNowhereElse(imageFd) || ::fstat(imageFd, &image) != 0) {
        return {};
    }
    const auto holder = posix::findHolder(posix::HeldFile{image.st_dev, image.st_ino, {}});
    if (!holder) {
        return {};
    }
    // What another run of this program starts to read or check the image lets it go soon.
    static constexpr std::string_view kPassing[] = {
        "bootmenu", "mtype", "mcopy", "mdir", "mren", "mdel", "mattrib", "fsck.fat", "qemu-img"};
    if (passing != nullptr) {
        *passing = std::find(std::begin(kPassing), std::end(kPassing), holder->program) !=
                   std::end(kPassing);
    }
    return (holder->program.empty() ? std::string("a program") : holder->program) + " (process " +
           std::to_string(holder->pid) + ")";
}

namespace {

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

// After a replacement in an image found sound before it.
void keepSoundAfterOwnWrite(const ImageWriteLock& lock) {
    auto& sound = lastSoundImage();
    const auto now = stateOf(lock);
    if (sound && now && sound->device == now->device && sound->inode == now->inode &&
        sound->offset == now->offset) {
        sound = now;
    }
}

}  // namespace

FileError checkImageFileSystem(const ImageWriteLock& lock, std::string& why) {
    const std::uint64_t offset = lock.disk().offset;
    const auto state = stateOf(lock);
    if (state && lastSoundImage() && *state == *lastSoundImage()) {
        return FileError::None;
    }
    FileError error = fatCopiesAgree(lock.fd(), offset, why);
    if (error != FileError::None) {
        return error;
    }
    const auto volume = volumeOf(lock.fd(), offset, why);
    if (!volume) {
        return FileError::MediaError;
    }
    why = volume->check();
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

std::string partialName(std::string_view name) {
    return joinName(parentOf(name), hashedBase(baseOf(name)) + std::string(kPartialExtension));
}

std::string finishedName(std::string_view name) {
    return joinName(parentOf(name), hashedBase(baseOf(name)) + std::string(kFinishedExtension));
}

namespace {

// What finishing found of the name itself in its directory's listing.
enum class Found : std::uint8_t { Nothing, File, Directory };

// finishInterruptedReplacement on a listing of the directory already made.
FileError finishFrom(const std::vector<std::string>& names, const ImageName& name,
                     const ImageWriteLock& lock, Found& found) {
    const std::string_view dir = parentOf(name.name);
    const std::string base(baseOf(name.name));
    const std::string finished(baseOf(finishedName(name.name)));
    FileError error = FileError::None;
    bool changed = false;
    found = Found::Nothing;
    for (const auto& entry : names) {
        if (equalsIgnoreCase(entry, base)) {
            found = found == Found::Nothing ? Found::File : found;
        } else if (equalsIgnoreCase(entry, base + "/")) {
            found = Found::Directory;
        } else if (isPartialName(entry)) {
            removeQuietly(lock, joinName(dir, entry));
            changed = true;
        } else if (equalsIgnoreCase(entry, finished) ||
                   (startsWithIgnoringCase(entry, kOldFinishedPrefix) &&
                    equalsIgnoreCase(std::string_view(entry).substr(kOldFinishedPrefix.size()),
                                     base))) {
            const FileError renamed = rename(lock, joinName(dir, entry), name.name);
            error = error == FileError::None ? renamed : error;
            changed = true;
            found = renamed == FileError::None ? Found::File : found;
        }
    }
    if (changed) {
        const FileError synced = lock.sync();
        error = error == FileError::None ? synced : error;
    }
    return error;
}

}  // namespace

FileError finishInterruptedReplacement(const ImageName& name, const ImageWriteLock& lock) {
    FileError error = FileError::None;
    const auto names = listNames(lock, parentOf(name.name), error);
    Found found = Found::Nothing;
    return error != FileError::None ? error : finishFrom(names, name, lock, found);
}

FileError stageImageFile(StagedImageFile& staged, const fs::path& source,
                         const ImageWriteLock& lock, StepHook hook) {
    const std::string& name = staged.target.name;
    const std::string partial = partialName(name);
    const auto stopped = [&](ReplaceStep step) { return hook != nullptr && !hook(step); };
    OpenFd original(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (original.fd < 0) {
        return fileErrorFromErrno(errno);
    }
    const auto copied =
        run(lock, ToolCall{"mcopy",
                           {"-D", "o", std::string(posix::kSourceName), toolName(partial)},
                           original.fd});
    if (!copied.ok()) {
        removeQuietly(lock, partial);  // mcopy leaves no partial file on a full disk; be sure
        return toolError(copied);
    }
    FileError error = lock.sync();
    if (stopped(ReplaceStep::Copied)) {
        return FileError::DeviceIo;
    }
    if (error == FileError::None) {
        error = sameBytes(lock, partial, original.fd);
    }
    if (error == FileError::None) {
        error = rename(lock, partial, finishedName(name));
    }
    if (error != FileError::None) {
        removeQuietly(lock, partial);
        return error;
    }
    error = lock.sync();
    if (stopped(ReplaceStep::Verified)) {
        return FileError::DeviceIo;
    }
    return error;
}

void abandonImageFile(const StagedImageFile& staged, const ImageWriteLock& lock) {
    removeQuietly(lock, finishedName(staged.target.name));
    lock.sync();
}

FileError commitImageFile(const StagedImageFile& staged, const ImageWriteLock& lock,
                          StepHook hook) {
    const std::string& name = staged.target.name;
    const std::string finished = finishedName(name);
    // The one window FAT cannot close: inside this run the old entry goes, then the new file
    // takes its name.
    FileError error = rename(lock, finished, name);
    if (error != FileError::None) {
        // With the old file still there the new one goes; without it, the next run finishes.
        if (imageEntryExists(staged.target)) {
            removeQuietly(lock, finished);
        }
        return error;
    }
    // mcopy gave the new file the archive mark alone; the old file's marks come back.
    const DosMarks& old = staged.marks;
    if (old.found && (old.hidden || old.system || !old.archive)) {
        const ToolResult marked =
            run(lock, ToolCall{"mattrib",
                               {old.archive ? "+a" : "-a", old.hidden ? "+h" : "-h",
                                old.system ? "+s" : "-s", toolName(name)}});
        error = marked.ok() ? FileError::None : toolError(marked);
    }
    const FileError synced = lock.sync();
    error = error == FileError::None ? synced : error;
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
    StagedImageFile staged{target, imageFileMarks(target)};
    const FileError error = stageImageFile(staged, source, lock, hook);
    return error != FileError::None ? error : commitImageFile(staged, lock, hook);
}

FileError readImageFile(const ImageName& name, int& fd) {
    fd = -1;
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
    OpenFd out(::mkostemp(temp.data(), O_CLOEXEC));
    if (out.fd < 0) {
        return fileErrorFromErrno(errno);
    }
    ::unlink(temp.c_str());
    FileError writeError = FileError::None;
    const auto keep = [&](std::string_view piece) {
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
    if (writeError != FileError::None) {
        return writeError;
    }
    if (!typed.ok()) {
        error = toolError(typed);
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
    fd = std::exchange(out.fd, -1);
    return FileError::None;
}

namespace {

// The lock, the file system and the programs a removal or a rename needs, as a replacement
// needs them; a refusal gets its line for the user.
ImageWriteLock holdForChange(const DiskImage& disk, std::initializer_list<const char*> tools,
                             FileError& error) {
    if (posix::missingTool(tools) != nullptr) {
        error = FileError::DiskNotReady;
        return ImageWriteLock{};
    }
    std::string why;
    ImageWriteLock lock = ImageWriteLock::take(disk, error, &why);
    if (error == FileError::None) {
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

}  // namespace

FileError removeImageFile(const ImageName& name) {
    FileError error = FileError::None;
    const ImageWriteLock lock = holdForChange(name.disk, {"mdel"}, error);
    if (error != FileError::None) {
        return error;
    }
    const auto removed = run(lock, ToolCall{"mdel", {toolName(name.name)}});
    if (!removed.ok()) {
        return toolError(removed);
    }
    error = lock.sync();
    return error == FileError::None ? posix::writeBackVirtualDisk(name.disk.file) : error;
}

FileError renameImageFile(const ImageName& from, const ImageName& to) {
    FileError error = FileError::None;
    const ImageWriteLock lock = holdForChange(from.disk, {"mren"}, error);
    if (error != FileError::None) {
        return error;
    }
    error = rename(lock, from.name, to.name);
    error = error == FileError::None ? lock.sync() : error;
    return error == FileError::None ? posix::writeBackVirtualDisk(from.disk.file) : error;
}

// Each refusal that needs more words than its message gets a line for the user.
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
    if (error == FileError::None) {
        error = finishFrom(names, image.name, image.lock, found);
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

// A staged file is under its finished name already: a run killed from here on leaves it for
// the next run to put in place.
FileError SafeWriter::finishImageStaging() {
    return stageToImage();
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

FileError SafeWriter::commitToImage() {
    const FileError result = stageToImage();
    return result != FileError::None ? result : placeInImage();
}

struct DriveCLockState {
    int dirFd = -1;
    ImageWriteLock image;
    DriveCLockState() = default;
    DriveCLockState(const DriveCLockState&) = delete;
    DriveCLockState& operator=(const DriveCLockState&) = delete;
    ~DriveCLockState() {
        if (dirFd >= 0) {
            ::close(dirFd);
        }
    }
};

DriveCLock DriveCLock::take(const fs::path& driveC, int waitMs, FileError& error,
                            void (*notice)(void*), void* context) {
    DriveCLock lock;
    auto hold = std::make_shared<DriveCLockState>();
    error = FileError::None;
    if (!isDirectory(driveC)) {
        const ImageLookup image = findDiskImage(driveC);
        if (!image.isImage || image.error != FileError::None) {
            error = image.isImage ? image.error : FileError::PathNotFound;
            return lock;
        }
        // A refusal that is not another run's switch is left to the copies, which say why.
        std::string why;
        hold->image = ImageWriteLock::wait(image.disk, waitMs, error, notice, context, &why);
        if (hold->image.held()) {
            lock.hold_ = std::move(hold);
        } else if (error == FileError::Locked) {
            if (!why.empty()) {
                noteForUser(why);
            }
        } else if (error != FileError::Interrupted) {
            error = FileError::None;
        }
        return lock;
    }
    // The directory itself is locked: nothing is created in it for the lock's sake.
    do {
        hold->dirFd =
            ::open(driveC.empty() ? "." : driveC.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (hold->dirFd < 0 && errno == EINTR);
    if (hold->dirFd < 0) {
        error = fileErrorFromErrno(errno);
        return lock;
    }
    error = waitWhileBusy(waitMs, notice, context, [&hold](FileError& tried) {
        int rc;
        do {
            rc = ::flock(hold->dirFd, LOCK_EX | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0 && errno == EWOULDBLOCK) {
            return true;
        }
        tried = rc == 0 ? FileError::None : fileErrorFromErrno(errno);
        return false;
    });
    if (error == FileError::None) {
        lock.hold_ = std::move(hold);
    }
    return lock;
}

}  // namespace platform
