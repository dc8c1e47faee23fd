// Files on POSIX: DOS names looked up case-insensitively, plain sequential reads, and writes
// that go through a temporary file renamed over the target.

#include "platform/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "dos/dos_name.hpp"
#include "platform/posix/drive_c/drive_c.hpp"
#include "platform/posix/file_handle.hpp"
#include "platform/posix/safe_path.hpp"
#include "platform/stop_request.hpp"
#include "text/ascii.hpp"

namespace platform {

namespace fs = std::filesystem;

namespace {

struct ErrnoKind {
    int err;
    FileError kind;
};

constexpr ErrnoKind kErrnoKinds[] = {
    {ENOENT, FileError::FileNotFound},
    {ENOTDIR, FileError::PathNotFound},
    {ELOOP, FileError::PathNotFound},  // a loop of symbolic links leads nowhere
    {EACCES, FileError::AccessError},
    {EPERM, FileError::AccessError},
    {EISDIR, FileError::AccessError},
    {EROFS, FileError::PermissionDenied},    // a write-protected disk
    {ETXTBSY, FileError::PermissionDenied},  // a running program's file
    {EBUSY, FileError::PermissionDenied},
    {EMFILE, FileError::TooManyFiles},
    {ENFILE, FileError::TooManyFiles},
    {ENOSPC, FileError::DiskFull},
    {EFBIG, FileError::DiskFull},  // the file-size limit
#ifdef EDQUOT
    {EDQUOT, FileError::DiskFull},
#endif
    {ENXIO, FileError::DiskNotReady},
    {ENODEV, FileError::DiskNotReady},
#ifdef ENOMEDIUM
    {ENOMEDIUM, FileError::DiskNotReady},  // no disk in the drive
#endif
#ifdef EMEDIUMTYPE
    {EMEDIUMTYPE, FileError::MediaError},
#endif
};

const char* orDot(const fs::path& dir) {
    return dir.empty() ? "." : dir.c_str();
}

// The entry of dir whose name equals name without regard to ASCII case; the smallest such
// name when several do, so the choice does not depend on the directory's order.
std::optional<std::string> findIgnoringCase(const fs::path& dir, std::string_view name) {
    DIR* stream = ::opendir(orDot(dir));
    if (stream == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view entryName = entry->d_name;
        if (entryName == "." || entryName == ".." || !equalsIgnoreCase(entryName, name)) {
            continue;
        }
        if (!best || entryName < *best) {
            best = std::string(entryName);
        }
    }
    ::closedir(stream);
    return best;
}

int openRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int fsyncRetrying(int fd) {
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// How often a wait for a pipe or a device looks whether the program was asked to end.
constexpr int kStopCheckMs = 50;

// Waits until fd has something to read (or its end); false once the program is asked to end.
// A regular file is always readable, so this costs one call there.
bool waitReadable(int fd) {
    for (;;) {
        if (stopRequested()) {
            return false;
        }
        pollfd ready{fd, POLLIN, 0};
        const int n = ::poll(&ready, 1, kStopCheckMs);
        if (n > 0 || (n < 0 && errno != EINTR)) {
            return true;  // readable, ended, or an error that read() will report
        }
    }
}

// Makes a rename or removal in dir durable. A file system that cannot sync a directory
// is not an error: the change itself has been made.
void syncDirectory(const fs::path& dir) {
    const int fd = openRetrying(orDot(dir), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsyncRetrying(fd);
        ::close(fd);
    }
}

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The program's temporary files are named ".bootmenu~NAME.XXXXXX" beside their target, so a
// later run can tell them from the user's files.
constexpr std::string_view kTempPrefix = ".bootmenu~";
constexpr std::size_t kTempSuffix = 7;  // ".XXXXXX"

bool isTemporaryName(std::string_view name) {
    if (name.size() <= kTempPrefix.size() + kTempSuffix || !name.starts_with(kTempPrefix)) {
        return false;
    }
    const std::string_view suffix = name.substr(name.size() - kTempSuffix);
    if (suffix[0] != '.') {
        return false;
    }
    for (const char c : suffix.substr(1)) {
        if (!isAsciiLetter(c) && !(c >= '0' && c <= '9')) {
            return false;
        }
    }
    return true;
}

#ifdef __linux__
// The extended attributes of the file at path, a file held open and named by its descriptor
// (/proc/self/fd/N, which is followed to it; access lists are "system.posix_acl_access"),
// as names and values.
std::vector<std::pair<std::string, std::string>> readAttributes(const fs::path& path,
                                                                FileError& error) {
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string names;
    for (;;) {
        const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
        if (size < 0) {
            if (errno != ENOTSUP && errno != ENOSYS) {
                error = fileErrorFromErrno(errno);
            }
            return attributes;
        }
        names.assign(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::listxattr(path.c_str(), names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE) {  // ERANGE: the list grew meanwhile
            error = fileErrorFromErrno(errno);
            return attributes;
        }
    }
    for (std::size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        std::string value;
        ssize_t got = -1;
        do {
            const ssize_t size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
            if (size < 0) {
                break;
            }
            value.assign(static_cast<std::size_t>(size), '\0');
            got = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        } while (got < 0 && errno == ERANGE);
        if (got < 0) {
            if (errno == ENODATA) {
                continue;  // removed meanwhile
            }
            error = fileErrorFromErrno(errno);
            return attributes;
        }
        value.resize(static_cast<std::size_t>(got));
        attributes.emplace_back(name, std::move(value));
    }
    return attributes;
}
#endif

// Gives the new file at fd the extended attributes of the file it replaces, and no access
// list the target did not have (a directory's default list would give it one). An attribute
// in the "security." namespace that cannot be set is left to the system, which labels new
// files itself; any other that cannot be kept refuses the replacement.
FileError copyAttributes(const fs::path& from, int fd) {
#ifdef __linux__
    FileError error = FileError::None;
    const auto attributes = readAttributes(from, error);
    if (error != FileError::None) {
        return error;
    }
    bool hasAccessList = false;
    for (const auto& [name, value] : attributes) {
        hasAccessList = hasAccessList || name == "system.posix_acl_access";
        if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0 &&
            !name.starts_with("security.")) {
            return errno == ENOTSUP || errno == EPERM ? FileError::AccessError
                                                      : fileErrorFromErrno(errno);
        }
    }
    if (!hasAccessList && ::fremovexattr(fd, "system.posix_acl_access") != 0 && errno != ENODATA &&
        errno != ENOTSUP && errno != ENOSYS) {
        return fileErrorFromErrno(errno);
    }
#else
    (void)from;
    (void)fd;
#endif
    return FileError::None;
}

}  // namespace

bool isDirectory(const fs::path& path) {
    struct stat st {};
    return ::stat(orDot(path), &st) == 0 && S_ISDIR(st.st_mode);
}

FileStatus fileStatus(const fs::path& path, Links links) {
    struct stat st {};
    if ((links == Links::Follow ? ::stat : ::lstat)(path.c_str(), &st) != 0) {
        return {FileKind::Missing, fileErrorFromErrno(errno)};
    }
    if (S_ISREG(st.st_mode)) {
        return {FileKind::Regular, FileError::None};
    }
    if (S_ISDIR(st.st_mode)) {
        return {FileKind::Directory, FileError::None};
    }
    return {S_ISLNK(st.st_mode) ? FileKind::Link : FileKind::Other, FileError::None};
}

bool writable(const fs::path& path) {
    return ::access(path.c_str(), W_OK) == 0;
}

FileError fileErrorFrom(const std::error_code& code) {
    return code.category() == std::generic_category() || code.category() == std::system_category()
               ? fileErrorFromErrno(code.value())
               : FileError::DeviceIo;
}

void FileHandleCloser::operator()(FileHandle* handle) const noexcept {
    if (handle->fd >= 0) {
        ::close(handle->fd);
    }
    if (handle->target >= 0) {
        ::close(handle->target);
    }
    delete handle;
}

int closeHandle(FileHandlePtr& handle) {
    if (!handle) {
        return 0;
    }
    const int rc = ::close(std::exchange(handle->fd, -1));
    handle.reset();
    return rc;
}

bool sameFile(const fs::path& a, const fs::path& b, Links links) {
    const auto status = links == Links::Follow ? ::stat : ::lstat;
    struct stat sa {};
    struct stat sb {};
    return status(a.c_str(), &sa) == 0 && status(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

FileError fileErrorFromErrno(int err) {
    for (const auto& row : kErrnoKinds) {
        if (row.err == err) {
            return row.kind;
        }
    }
    return FileError::DeviceIo;
}

DosPath resolveDosName(std::string_view name, const fs::path& driveC) {
    const DosName dos = splitDosName(name);
    if (dos.error != FileError::None) {
        return {{}, dos.error};
    }
    fs::path path;
    if (dos.onDriveC) {
        path = driveC;
        if (!isDirectory(path)) {
            const ImageLookup image = findDiskImage(driveC);
            if (!image.isImage || image.error != FileError::None) {
                return {path, image.isImage ? image.error : FileError::PathNotFound};
            }
            return resolveInImage(dos.rest, driveC, image.disk);
        }
    }

    const auto& parts = dos.parts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        fs::path asWritten = path / std::string(parts[i]);
        struct stat st {};
        if (::lstat(asWritten.c_str(), &st) == 0) {
            path = std::move(asWritten);
            continue;
        }
        const int err = errno;
        if (err == ENOTDIR) {
            return {asWritten, FileError::PathNotFound};
        }
        if (err != ENOENT) {
            // Not ours to judge (no permission, a name too long): opening it will say.
            path = std::move(asWritten);
            continue;
        }
        if (auto match = findIgnoringCase(path, parts[i])) {
            path /= *match;
            continue;
        }
        if (!last) {
            return {asWritten, FileError::PathNotFound};
        }
        path = std::move(asWritten);  // a file to be created keeps the name as written
    }
    return {path, FileError::None};
}

namespace {

// The descriptor of a file open for reading, or -1 with the error.
int openForReading(const fs::path& path, FileError& error, bool regularOnly) {
    error = FileError::None;
    posix::NamePlace place;
    // Non-blocking, so that opening a pipe does not wait for its writer; reads then block.
    int fd = posix::openName(path, O_RDONLY | O_NONBLOCK, 0, error, &place);
    if (fd < 0) {
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = fileErrorFromErrno(errno);
    } else if (S_ISDIR(st.st_mode) || (regularOnly && !S_ISREG(st.st_mode))) {
        error = FileError::AccessError;
    } else if (S_ISREG(st.st_mode) && !posix::manyNamesAllowed(st, place.dir->fd)) {
        error = FileError::SharedDirHardLink;
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            error = fileErrorFromErrno(errno);
        }
    }
    if (error != FileError::None) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

// Creates a new file of a name like ".leaf.XXXXXX" in dir, readable by its owner alone; never
// through a link, never an existing file (O_EXCL).
int createTemporary(int dir, const std::string& leaf, std::string& name) {
    static unsigned counter = 0;
    constexpr std::string_view kDigits = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        auto seed = static_cast<unsigned long long>(now.tv_nsec) ^
                    (static_cast<unsigned long long>(::getpid()) << 20) ^ (++counter * 7919ULL);
        // Appended piece by piece: "." + std::string trips a false -Wrestrict in GCC 12 at -O3.
        name = kTempPrefix;
        name += leaf.substr(0, 200);
        name += '.';
        for (int i = 0; i < 6; ++i) {
            name += kDigits[seed % kDigits.size()];
            seed /= kDigits.size();
        }
        int fd;
        do {
            fd = ::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0600);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

}  // namespace

FileReader FileReader::open(const fs::path& path, FileError& error) {
    FileReader reader;
    reader.handle_ = adoptDescriptor(openForReading(path, error, false));
    return reader;
}

FileReader FileReader::openRegular(const fs::path& path, FileError& error) {
    FileReader reader;
    reader.handle_ = adoptDescriptor(openForReading(path, error, true));
    return reader;
}

long long FileReader::size() const {
    struct stat st {};
    if (!handle_ || ::fstat(handle_->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return -1;
    }
    return static_cast<long long>(st.st_size);
}

long FileReader::read(std::span<char> buffer, FileError& error) {
    error = FileError::None;
    if (!handle_) {
        error = FileError::DeviceIo;
        return -1;
    }
    const int fd = handle_->fd;
    ssize_t n;
    do {
        if (!waitReadable(fd)) {
            error = FileError::Interrupted;
            return -1;
        }
        n = ::read(fd, buffer.data(), buffer.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        error = fileErrorFromErrno(errno);
        return -1;
    }
    return static_cast<long>(n);
}

void FileReader::close() {
    closeHandle(handle_);
}

namespace {

FileStamp stampFrom(const struct stat& st) {
    return FileStamp{
        true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
        static_cast<std::uint64_t>(st.st_size),
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace

FileStamp FileReader::stamp() const {
    struct stat st {};
    return handle_ && ::fstat(handle_->fd, &st) == 0 ? stampFrom(st) : FileStamp{};
}

SafeWriter SafeWriter::create(const fs::path& target, FileError& error, WriteOptions options) {
    SafeWriter writer;
    posix::NamePlace place;
    // The program's own scratch name is replaced as a name; any other target where its
    // links end. Every link on the way must be this user's or root's.
    error = posix::locateName(target, options.scratch ? Links::Own : Links::Follow, place);
    if (error == FileError::FileNotFound) {
        error = FileError::PathNotFound;  // the target's own absence is no error: a folder's is
    }
    if (error == FileError::None && place.leaf.empty()) {
        error = FileError::AccessError;  // an open file of /proc has no name to replace
    }
    if (error != FileError::None) {
        writer.pending_ = error;
        return writer;
    }

    // The final permissions are set on the temporary file at once: an existing target keeps
    // its own (without set-id bits), its owner and group; a new one gets the usual ones.
    mode_t mode = 0666 & ~currentUmask();
    std::optional<struct stat> existing;
    struct stat st {};
    if (posix::statAt(place, st)) {
        existing = st;
        if (S_ISLNK(st.st_mode) && !options.scratch) {
            // The name turned into a link after the walk: not followed now.
            error =
                posix::trustedOwner(st.st_uid) ? FileError::AccessError : FileError::ForeignLink;
        } else if (S_ISDIR(st.st_mode) || (!options.scratch && !S_ISREG(st.st_mode))) {
            // A directory is refused, and so is a device or a pipe, which a file does not
            // replace.
            error = FileError::AccessError;
        } else if (!options.scratch &&
                   ((st.st_mode & 0222) == 0 ||
                    ::faccessat(place.dir->fd, place.leaf.c_str(), W_OK, 0) != 0)) {
            // A read-only file is not replaced, not even by the superuser.
            error = (st.st_mode & 0222) == 0 ? FileError::AccessError : fileErrorFromErrno(errno);
        } else if (!options.scratch && st.st_nlink > 1) {
            // A rename would leave the other names with the old bytes: refused instead.
            error = FileError::HardLinked;
        } else if (!options.scratch && !options.ownerOnly && st.st_uid != ::geteuid() &&
                   ::geteuid() != 0) {
            // Only the superuser can give the new file another user's ownership.
            error = FileError::OtherOwner;
        }
        mode = st.st_mode & 0777;
    } else if (errno != ENOENT) {
        error = fileErrorFromErrno(errno);
    }
    if (options.ownerOnly || options.scratch) {
        mode = 0600;
    }
    if (error != FileError::None) {
        writer.pending_ = error;
        return writer;
    }

    if (existing) {
        // Held open until the commit, and what the commit compares the name with.
        place.dir->target =
            ::openat(place.dir->fd, place.leaf.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (place.dir->target < 0 || ::fstat(place.dir->target, &place.dir->checked) != 0 ||
            place.dir->checked.st_dev != existing->st_dev ||
            place.dir->checked.st_ino != existing->st_ino) {
            writer.pending_ = error = FileError::AccessError;  // swapped while it was checked
            return writer;
        }
    }
    std::string tempName;
    const int fd = createTemporary(place.dir->fd, place.leaf, tempName);
    if (fd < 0) {
        error = errno == ENOENT ? FileError::PathNotFound : fileErrorFromErrno(errno);
        writer.pending_ = error;
        return writer;
    }
    // Held while this writer lives: a later run removes only temporary files nobody holds.
    ::flock(fd, LOCK_EX | LOCK_NB);
    writer.handle_ = adoptDescriptor(fd);
    writer.dir_ = std::move(place.dir);
    writer.target_ = place.shown;
    writer.temp_ = place.shown.parent_path() / tempName;
    writer.flush_ = !options.scratch;
    if (existing && !options.scratch && !options.ownerOnly) {
        // Kept where this user may: the superuser always, another user their own groups.
        // Before fchmod, since a change of owner clears the set-id bits.
        const int ignored = ::fchown(fd, existing->st_uid, existing->st_gid);
        (void)ignored;
    }
    if (::fchmod(fd, mode) != 0) {
        error = fileErrorFromErrno(errno);
    } else if (existing && !options.scratch && !options.ownerOnly) {
        // After fchmod: an access list sets the group bits from its mask itself. Read from the
        // file that was checked and is held open, whatever its name holds now.
        error = copyAttributes("/proc/self/fd/" + std::to_string(writer.dir_->target), fd);
    }
    if (error != FileError::None) {
        writer.abandon();
        writer.pending_ = error;
    }
    return writer;
}

namespace {

// Whether the target's name still holds what was checked when the writer was made (or
// still nothing); a name swapped for a link or another file since is not replaced.
FileError targetUnchanged(const FileHandle& dir, const fs::path& target) {
    struct stat st {};
    const std::string leaf = target.filename().string();
    const bool present = dir.target >= 0;
    if (::fstatat(dir.fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT && !present ? FileError::None : FileError::AccessError;
    }
    // The checked file is held open: no other file can have its inode number meanwhile.
    if (present && st.st_dev == dir.checked.st_dev && st.st_ino == dir.checked.st_ino) {
        return FileError::None;
    }
    return S_ISLNK(st.st_mode) && !posix::trustedOwner(st.st_uid) ? FileError::ForeignLink
                                                                  : FileError::AccessError;
}

// Renames the writer's temporary file over its target, in the directory held open.
int renameInto(const FileHandle* dir, const fs::path& temp, const fs::path& target) {
    if (dir == nullptr) {
        return ::rename(temp.c_str(), target.c_str());
    }
    return ::renameat(dir->fd, temp.filename().c_str(), dir->fd, target.filename().c_str());
}

}  // namespace

FileError SafeWriter::flushBuffer() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(handle_->fd, buffer_.data() + done, buffer_.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            buffer_.clear();
            return fileErrorFromErrno(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
    return FileError::None;
}

FileError SafeWriter::stage() {
    if (image_) {
        return stageToImage();
    }
    if (!handle_) {
        return pending_ != FileError::None ? pending_ : FileError::DeviceIo;
    }
    if (staged_) {
        return FileError::None;
    }
    FileError result = pending_;
    if (result == FileError::None) {
        result = flushBuffer();
    }
    if (result == FileError::None && flush_ && fsyncRetrying(handle_->fd) != 0) {
        result = fileErrorFromErrno(errno);
    }
    if (result != FileError::None) {
        abandon();
        pending_ = result;
        return result;
    }
    staged_ = true;
    return FileError::None;
}

FileError SafeWriter::renameStaged() {
    // The descriptor (and its lock) stays open until the name is in place, and the name is
    // replaced only while it still holds what was checked.
    FileError result = dir_ ? targetUnchanged(*dir_, target_) : FileError::None;
    if (result == FileError::None && renameInto(dir_.get(), temp_, target_) != 0) {
        result = fileErrorFromErrno(errno);
    }
    if (result != FileError::None) {
        abandon();
        pending_ = result;
        return result;
    }
    temp_.clear();
    const bool flushed = flush_;
    if (closeHandle(handle_) != 0 && !flushed) {
        result = fileErrorFromErrno(errno);  // unflushed bytes may be lost with the close
    }
    dir_.reset();
    staged_ = false;
    return result;
}

FileError SafeWriter::commit() {
    if (image_) {
        return commitToImage();
    }
    if (!handle_) {
        return pending_ != FileError::None ? pending_ : FileError::DeviceIo;
    }
    FileError result = stage();
    if (result == FileError::None) {
        result = renameStaged();
    }
    if (result == FileError::None && flush_) {
        syncDirectory(target_.parent_path());
    }
    return result;
}

FileError commitStaged(std::span<SafeWriter> writers, std::size_t& failed) {
    failed = writers.size();
    // Inside an image every file first takes its finished name, which a later run completes
    // if this one is killed outright, and only then are they put in place.
    for (std::size_t i = 0; i < writers.size(); ++i) {
        if (writers[i].image_) {
            const FileError error = writers[i].finishImageStaging();
            if (error != FileError::None) {
                failed = i;
                for (SafeWriter& writer : writers) {
                    writer.abandon();
                }
                return error;
            }
        }
    }
    std::vector<fs::path> dirs;
    for (std::size_t i = 0; i < writers.size(); ++i) {
        SafeWriter& writer = writers[i];
        FileError error = writer.staged_ || writer.image_ ? FileError::None : writer.stage();
        if (error == FileError::None) {
            if (writer.image_) {
                error = writer.placeInImage();
            } else {
                dirs.push_back(writer.target_.parent_path());
                error = writer.renameStaged();
            }
        }
        if (error != FileError::None) {
            failed = i;
            for (std::size_t rest = i; rest < writers.size(); ++rest) {
                writers[rest].abandon();
            }
            return error;
        }
    }
    for (std::size_t i = 0; i < dirs.size(); ++i) {
        if (std::find(dirs.begin(), dirs.begin() + static_cast<std::ptrdiff_t>(i), dirs[i]) ==
            dirs.begin() + static_cast<std::ptrdiff_t>(i)) {
            syncDirectory(dirs[i]);
        }
    }
    return FileError::None;
}

void SafeWriter::abandon() {
    // Removed before the descriptor closes, so no other run takes it for a leftover meanwhile.
    if (!temp_.empty()) {
        if (dir_) {
            ::unlinkat(dir_->fd, temp_.filename().c_str(), 0);
        } else {
            ::unlink(temp_.c_str());
        }
        temp_.clear();
    }
    dir_.reset();
    closeHandle(handle_);
    buffer_.clear();
    staged_ = false;
    if (image_ && image_->staged) {
        abandonImageFile(image_->staging, image_->lock);
    }
    image_.reset();
}

int removeLeftoverTemporaries(const fs::path& dir) {
    const int dirFd = openRetrying(orDot(dir), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        return 0;
    }
    DIR* stream = ::fdopendir(::dup(dirFd));
    if (stream == nullptr) {
        ::close(dirFd);
        return 0;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(stream)) {
        if (isTemporaryName(entry->d_name)) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(stream);
    int removed = 0;
    for (const std::string& name : names) {
        // A regular file of this user's, not a link, that no live writer holds.
        const int fd = ::openat(dirFd, name.c_str(),
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat now {};
            // Still the same file under that name when it goes.
            if (::fstatat(dirFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                now.st_dev == st.st_dev && now.st_ino == st.st_ino &&
                ::unlinkat(dirFd, name.c_str(), 0) == 0) {
                ++removed;
            }
        }
        ::close(fd);
    }
    if (removed > 0) {
        fsyncRetrying(dirFd);
    }
    ::close(dirFd);
    return removed;
}

FileStamp fileStamp(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? stampFrom(st) : FileStamp{};
}

FileError removeFile(const fs::path& path, bool flush) {
    posix::NamePlace place;
    FileError error = posix::locateName(path, Links::Own, place);
    if (error != FileError::None) {
        return error;
    }
    if (::unlinkat(place.dir->fd, place.leaf.c_str(), 0) != 0) {
        return fileErrorFromErrno(errno);
    }
    if (flush) {
        syncDirectory(path.parent_path());
    }
    return FileError::None;
}

bool writeProtected(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

FileError replaceFile(const fs::path& from, const fs::path& to) {
    posix::NamePlace source;
    posix::NamePlace target;
    FileError error = posix::locateName(from, Links::Own, source);
    if (error == FileError::None) {
        error = posix::locateName(to, Links::Own, target);
    }
    if (error != FileError::None) {
        return error;
    }
    if (::renameat(source.dir->fd, source.leaf.c_str(), target.dir->fd, target.leaf.c_str()) != 0) {
        return fileErrorFromErrno(errno);
    }
    syncDirectory(to.parent_path());
    if (from.parent_path() != to.parent_path()) {
        syncDirectory(from.parent_path());
    }
    return FileError::None;
}

}  // namespace platform

namespace platform {

FileError removeFile(const DosPath& name) {
    return name.image ? removeImageFile(*name.image) : removeFile(name.path);
}

FileError replaceFile(const DosPath& from, const DosPath& to) {
    if (!from.image && !to.image) {
        return replaceFile(from.path, to.path);
    }
    if (!from.image || !to.image || !(from.image->disk == to.image->disk)) {
        return FileError::PathNotFound;  // a file is not moved between an image and a directory
    }
    return renameImageFile(*from.image, *to.image);
}

}  // namespace platform
