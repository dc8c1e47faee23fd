// Virtual disks on POSIX: the format read from the disk's header, the raw copy an unnamed file
// (O_TMPFILE beside the disk, else in the temporary directory) that mtools and qemu-img reach
// as /proc/PID/fd/N, qemu-img started directly with an argument vector.

#include "platform/posix/drive_c/virtual_disk.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/drive_c_switch.hpp"
#include "platform/posix/drive_c/block_device.hpp"
#include "platform/posix/drive_c/disk_export.hpp"
#include "platform/posix/drive_c/disk_identity.hpp"
#include "platform/posix/drive_c/drive_c.hpp"
#include "platform/posix/drive_c/file_bytes.hpp"
#include "platform/posix/drive_c/free_space.hpp"
#include "platform/posix/drive_c/spawn_program.hpp"
#include "platform/posix/file_handle.hpp"
#include "platform/user_notes.hpp"

extern char** environ;

namespace platform::posix {

namespace fs = std::filesystem;

namespace {

// What a virtual disk is, from its header.
struct DiskKind {
    std::string format;       // qemu-img's name: vdi, vmdk, vpc, qcow2
    std::string options;      // qemu-img's creation options that make the same kind of disk
    std::string refusal;      // why it is not written, "" when it can be
    std::string wholeOnly;    // why qemu cannot write it in place, "" when it can
    bool unreadable = false;  // encrypted: not even read
};

constexpr const char* kEncrypted = "is encrypted: bootmenu cannot read or write it";

constexpr std::size_t kHeaderBytes = 512;
constexpr std::size_t kMaxDescriptor = 64 * 1024;

std::uint64_t bigEndian(const std::string& bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width && at + i < bytes.size(); ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

DiskKind qcow2Kind(int fd, const std::string& header) {
    DiskKind kind{"qcow2", {}, {}, {}, false};
    const std::uint64_t version = bigEndian(header, 4, 4);
    const std::uint64_t clusterBits = bigEndian(header, 20, 4);
    kind.options = std::string("compat=") + (version >= 3 ? "1.1" : "0.10") +
                   ",cluster_size=" + std::to_string(std::uint64_t{1} << (clusterBits & 63));
    std::uint64_t incompatible = 0;
    if (version >= 3) {
        incompatible = bigEndian(header, 72, 8);
        const std::uint64_t compatible = bigEndian(header, 80, 8);
        const std::uint64_t refcountOrder = bigEndian(header, 96, 4);
        const std::uint64_t headerLength = bigEndian(header, 100, 4);
        kind.options +=
            std::string(",lazy_refcounts=") + ((compatible & 1) != 0 ? "on" : "off") +
            ",refcount_bits=" + std::to_string(std::uint64_t{1} << (refcountOrder & 63));
        if ((incompatible & 16) != 0) {
            kind.options += ",extended_l2=on";
        }
        if ((incompatible & 8) != 0 && headerLength > 104 && bigEndian(header, 104, 1) == 1) {
            kind.options += ",compression_type=zstd";
        }
    }
    const std::uint64_t backingAt = bigEndian(header, 8, 8);
    if (backingAt != 0) {
        const std::uint64_t length = bigEndian(header, 16, 4);
        kind.refusal = "has a backing file (" +
                       bytesAt(fd, backingAt, length < 1024 ? length : 1024) +
                       "): it holds only the changes to that disk";
    } else if (const std::uint64_t snapshots = bigEndian(header, 60, 4); snapshots != 0) {
        kind.refusal = (snapshots == 1 ? std::string("holds a snapshot")
                                       : "holds " + std::to_string(snapshots) + " snapshots") +
                       ", which a disk written anew would lose";
    } else if (bigEndian(header, 32, 4) != 0) {
        kind.refusal = kEncrypted;
        kind.unreadable = true;
    } else if ((incompatible & 2) != 0) {
        kind.refusal = "is marked corrupt; repair it with qemu-img check -r all";
    } else if ((incompatible & 4) != 0) {
        kind.refusal = "keeps its data in another file";
    }
    return kind;
}

DiskKind vdiKind(const std::string& header) {
    DiskKind kind{"vdi", {}, {}, {}, false};
    switch (littleEndian(header, 0x4C, 4)) {
        case 1:
            kind.options = "static=off";
            break;
        case 2:
            kind.options = "static=on";
            break;
        case 4:
            kind.refusal =
                "is a differencing disk (a snapshot): it holds only the changes to "
                "another disk";
            break;
        default:
            kind.refusal = "is an undo disk, which qemu-img does not write";
            break;
    }
    return kind;
}

// The value of `key = "value"` (or unquoted) in a VMDK descriptor; "" when absent.
std::string descriptorValue(const std::string& text, const std::string& key) {
    std::size_t at = 0;
    while ((at = text.find(key, at)) != std::string::npos) {
        const bool lineStart = at == 0 || text[at - 1] == '\n';
        std::size_t i = at + key.size();
        while (i < text.size() && text[i] == ' ') {
            ++i;
        }
        if (lineStart && i < text.size() && text[i] == '=') {
            ++i;
            while (i < text.size() && text[i] == ' ') {
                ++i;
            }
            const bool quoted = i < text.size() && text[i] == '"';
            const std::size_t start = quoted ? i + 1 : i;
            const std::size_t end = text.find_first_of(quoted ? "\"\n" : " \r\n", start);
            return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        }
        at = i;
    }
    return {};
}

DiskKind vmdkKind(const std::string& descriptor) {
    DiskKind kind{"vmdk", {}, {}, {}, false};
    const std::string createType = descriptorValue(descriptor, "createType");
    const std::string parent = descriptorValue(descriptor, "parentCID");
    if (!parent.empty() && parent != "ffffffff") {
        const std::string hint = descriptorValue(descriptor, "parentFileNameHint");
        kind.refusal = "is a snapshot over another disk" + (hint.empty() ? "" : " (" + hint + ")") +
                       ": it holds only the changes to it";
        return kind;
    }
    if (createType != "monolithicSparse" && createType != "streamOptimized") {
        kind.refusal = "keeps its data in other files (" +
                       (createType.empty() ? std::string("a descriptor") : createType) + ")";
        return kind;
    }
    kind.options = "subformat=" + createType;
    if (createType == "streamOptimized") {
        kind.wholeOnly = "qemu writes a stream-optimised VMDK only whole";
    }
    const std::string adapter = descriptorValue(descriptor, "ddb.adapterType");
    for (const char* known : {"ide", "buslogic", "lsilogic", "legacyESX"}) {
        if (adapter == known) {
            kind.options += ",adapter_type=" + adapter;
        }
    }
    const std::string hardware = descriptorValue(descriptor, "ddb.virtualHWVersion");
    if (!hardware.empty() && hardware.find_first_not_of("0123456789") == std::string::npos) {
        kind.options += ",hwversion=" + hardware;
    }
    return kind;
}

// The kind of virtual disk fd holds, recognised by its magic bytes; nothing for a raw disk.
std::optional<DiskKind> recognise(int fd) {
    const std::string header = bytesAt(fd, 0, kHeaderBytes);
    if (header.size() < kHeaderBytes) {
        return std::nullopt;
    }
    if (header.compare(0, 4, "QFI\xfb") == 0 &&
        (bigEndian(header, 4, 4) == 2 || bigEndian(header, 4, 4) == 3)) {
        return qcow2Kind(fd, header);
    }
    if (littleEndian(header, 0x40, 4) == 0xbeda107f) {
        return vdiKind(header);
    }
    if (header.compare(0, 4, "KDMV") == 0) {
        const std::uint64_t at = littleEndian(header, 28, 8) * 512;
        const std::uint64_t size = littleEndian(header, 36, 8) * 512;
        return vmdkKind(bytesAt(fd, at, size < kMaxDescriptor ? size : kMaxDescriptor));
    }
    if (header.compare(0, 21, "# Disk DescriptorFile") == 0) {
        return vmdkKind(bytesAt(fd, 0, kMaxDescriptor));
    }
    // A dynamic VHD starts with a copy of its footer; a fixed one has it only at its end.
    // Hyper-V's VHDX: qemu writes it in place, but makes a new one only with new identifiers.
    if (header.compare(0, 8, "vhdxfile") == 0) {
        return DiskKind{"vhdx", {}, {}, {}, false};
    }
    if (header.compare(0, 6, "LUKS\xba\xbe") == 0) {
        return DiskKind{"luks", {}, kEncrypted, {}, true};
    }
    if (header.compare(0, 8, "conectix") == 0) {
        DiskKind kind{"vpc", "subformat=dynamic,force_size=on", {}, {}, false};
        if (bigEndian(header, 60, 4) == 4) {
            kind.refusal = "is a differencing disk: it holds only the changes to another disk";
        }
        return kind;
    }
    return std::nullopt;
}

// What identifies one version of a file: a disk written by anyone else differs in one of these.
struct Signature {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0;  // nanoseconds
    std::int64_t changed = 0;
    friend bool operator==(const Signature&, const Signature&) = default;
};

std::int64_t nanoseconds(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

Signature signatureOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

// A virtual disk this run has read: its raw copy and the version of the disk it was made from.
struct Session {
    fs::path disk;  // the virtual disk, links resolved
    DiskKind kind;
    int rawFd = -1;        // the disk as raw bytes: its raw copy, or its export's file
    fs::path raw;          // /proc/PID/fd/N
    Signature from;        // the version of the disk the copy was made from, or the export began on
    bool pending = false;  // replaced files wait in the copy for the end of the switch
    // Written in place, the disk is read and written through its export: read-only while it is
    // read, writable while it is held. While one is swapped for the other (and where the
    // read-only one cannot be begun again), rawFd is the file of an export that ended.
    std::string notInPlace;  // why this disk is written anew, "" when in place
    DiskExport exported;
    bool writable = false;
    std::uint64_t fsOffset = 0;  // where the file system starts: its free clusters are freed
};

void stopAllExports();

std::vector<Session>& sessions() {
    static std::vector<Session> open;
    // An export still running when the program ends is stopped before it ends: the next
    // program on the disk (another run, a virtual machine) finds it free.
    static const bool stopsAtExit = std::atexit(stopAllExports) == 0;
    (void)stopsAtExit;
    return open;
}

void stopAllExports() {
    for (auto& session : sessions()) {
        stopExport(session.exported);
    }
}

Session* sessionOfDisk(const fs::path& disk) {
    for (auto& session : sessions()) {
        if (session.disk == disk) {
            return &session;
        }
    }
    return nullptr;
}

Session* sessionOfCopy(const fs::path& raw) {
    for (auto& session : sessions()) {
        if (session.raw == raw) {
            return &session;
        }
    }
    return nullptr;
}

struct ToolRun {
    int status = -1;
    int spawnError = 0;
    std::string out;
    std::string errors;
    bool ok() const { return spawnError == 0 && status == 0; }
};

int unnamedFileIn(const fs::path& dir) {
    return ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

int unnamedTemporary() {
    const char* tmp = std::getenv("TMPDIR");
    const fs::path dir = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    int fd = unnamedFileIn(dir);
    if (fd < 0) {
        std::string name = (dir / "bootmenu-XXXXXX").string();
        fd = ::mkstemp(name.data());
        if (fd >= 0) {
            ::unlink(name.c_str());
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    return fd;
}

std::string readFromStart(int fd) {
    std::string text;
    if (::lseek(fd, 0, SEEK_SET) == 0) {
        std::array<char, 4096> chunk{};
        ssize_t n;
        while ((n = ::read(fd, chunk.data(), chunk.size())) > 0 || (n < 0 && errno == EINTR)) {
            if (n > 0) {
                text.append(chunk.data(), static_cast<std::size_t>(n));
            }
        }
    }
    return text;
}

// Runs qemu-img with args, found in the user's PATH, in a process group of its own (a hang-up
// of the terminal does not stop it half way); its output and errors are kept.
ToolRun runQemuImg(std::vector<std::string> args) {
    ToolRun run;
    const int out = unnamedTemporary();
    const int err = unnamedTemporary();
    if (out < 0 || err < 0) {
        run.spawnError = errno;
        for (const int fd : {out, err}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
        return run;
    }
    args.insert(args.begin(), "qemu-img");
    std::vector<std::string> env = qemuEnvironment();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    pid_t pid = -1;
    const int spawned = spawnInOwnGroup(pid, "qemu-img", true, actions, args, env);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.spawnError = spawned;
    } else {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = readFromStart(out);
        run.errors = readFromStart(err);
    }
    ::close(out);
    ::close(err);
    return run;
}

bool mentions(const std::string& text, const char* words) {
    return text.find(words) != std::string::npos;
}

// The kind of error a failed qemu-img run reports; the reason noted.
FileError qemuImgError(const ToolRun& run, const fs::path& disk) {
    if (run.spawnError != 0) {
        noteForUser("qemu-img is not installed (Debian package qemu-utils); " + disk.string() +
                    " is a virtual disk, read and written through it");
        return FileError::DiskNotReady;
    }
    if (mentions(run.errors, "lock")) {
        noteForUser(disk.string() +
                    " is in use by a virtual machine (qemu-img: its image lock is "
                    "held); shut it down first");
        return FileError::Locked;
    }
    if (mentions(run.errors, "No space left") || mentions(run.errors, "Disk quota")) {
        return FileError::DiskFull;
    }
    if (mentions(run.errors, "Permission denied")) {
        return FileError::AccessError;
    }
    if (mentions(run.errors, "Read-only file system")) {
        return FileError::PermissionDenied;
    }
    std::string first = run.errors.substr(0, run.errors.find('\n'));
    noteForUser(disk.string() + ": qemu-img: " + first);
    return FileError::MediaError;
}

// Fills the session's raw copy from its disk: qemu-img gives it the disk's virtual size and
// writes only the data the disk holds (the rest stays a hole).
FileError copyToRaw(Session& session) {
    struct stat before {};
    if (::stat(session.disk.c_str(), &before) != 0) {
        return fileErrorFromErrno(errno);
    }
    if (::ftruncate(session.rawFd, 0) != 0) {
        return fileErrorFromErrno(errno);
    }
    // -U: the disk is only read, so it is read even while a virtual machine runs on it.
    const ToolRun converted = runQemuImg({"convert", "-U", "-f", session.kind.format, "-O", "raw",
                                          session.disk.string(), session.raw.string()});
    if (!converted.ok()) {
        return qemuImgError(converted, session.disk);
    }
    session.from = signatureOf(before);
    return FileError::None;
}

void endInPlace(Session& session);

void dropSession(const Session* gone) {
    auto& open = sessions();
    for (auto it = open.begin(); it != open.end(); ++it) {
        if (&*it == gone) {
            endInPlace(*it);
            stopExport(it->exported);
            ::close(it->rawFd);
            open.erase(it);
            return;
        }
    }
}

bool unchanged(const Session& session) {
    struct stat st {};
    return ::stat(session.disk.c_str(), &st) == 0 && signatureOf(st) == session.from;
}

int syncRetrying(int fd) {
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// Flushes a new file and gives it the old one's mode (and owner, where this user may).
FileError settle(const fs::path& file, const struct stat& like) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return fileErrorFromErrno(errno);
    }
    if (::fchown(fd, like.st_uid, like.st_gid) != 0) {
        // Another user's disk that this one may write keeps this user as its owner.
    }
    FileError error = FileError::None;
    if (::fchmod(fd, like.st_mode & 07777) != 0 || syncRetrying(fd) != 0) {
        error = fileErrorFromErrno(errno);
    }
    ::close(fd);
    return error;
}

void syncDirectoryOf(const fs::path& file) {
    const fs::path dir = file.parent_path().empty() ? "." : file.parent_path();
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        syncRetrying(fd);
        ::close(fd);
    }
}

FileError endSwitch(bool keep);

// Puts the disk's export, read-only or writable, at the session's rawFd (the one it had ends
// first); noted and refused when it cannot be had. Where FUSE cannot be mounted, unmountable
// (when given) gets why instead of a note.
FileError exportView(Session& session, bool writable, std::string* unmountable = nullptr) {
    stopExport(session.exported);
    std::string why;
    FileError error =
        startExport(session.disk, session.kind.format, writable, session.exported, why);
    if (error == FileError::DiskNotReady && unmountable != nullptr) {
        *unmountable = why;
        return error;
    }
    if (error == FileError::Locked) {
        noteForUser(session.disk.string() +
                    " is in use by a virtual machine (qemu's image lock is held); shut it down "
                    "first");
        return error;
    }
    if (error != FileError::None) {
        noteForUser(session.disk.string() + ": qemu-storage-daemon: " + why);
        return error;
    }
    const int file =
        ::open(session.exported.file.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (file < 0 || (session.rawFd >= 0 && ::dup3(file, session.rawFd, O_CLOEXEC) < 0)) {
        error = fileErrorFromErrno(errno);
        noteForUser(session.exported.file.string() + ": " + std::strerror(errno));
        if (file >= 0) {
            ::close(file);
        }
        stopExport(session.exported);
        return error;
    }
    if (session.rawFd < 0) {
        session.rawFd = file;
    } else {
        ::close(file);
    }
    session.writable = writable;
    struct stat st {};
    session.from = ::stat(session.disk.c_str(), &st) == 0 ? signatureOf(st) : Signature{};
    return FileError::None;
}

// Ends a writable export as its hold ends: the disk's free clusters given back and the disk
// flushed by the daemon as it stops.
void endInPlace(Session& session) {
    if (!session.exported.running() || !session.writable) {
        return;
    }
    releaseFreeClusters(session.rawFd, session.fsOffset);
    syncRetrying(session.rawFd);
    stopExport(session.exported);
}

// Where the new disk is made, beside the old one.
fs::path freshName(const fs::path& disk) {
    // Appended piece by piece: "." + std::string trips a false -Wrestrict in GCC 12 at -O3.
    std::string name(1, '.');
    name += disk.filename().string();
    name += ".bootmenu~";
    return disk.parent_path() / name;
}

// A new disk that a killed run left half made goes, when it is this user's.
void removeLeftover(const fs::path& disk) {
    const fs::path fresh = freshName(disk);
    struct stat st {};
    if (::lstat(fresh.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
        ::unlink(fresh.c_str());
    }
}

// Whether a qemu program holds its image lock on the disk open at fd: the bytes from 100 on
// that qemu locks for what it uses and what it shares.
bool heldByQemu(int fd) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 100;
    probe.l_len = 200;
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

}  // namespace

FileError rawViewOf(fs::path& file) {
    std::error_code ec;
    const fs::path disk = fs::canonical(file, ec);
    if (ec) {
        return FileError::None;  // the caller's own open reports it
    }
    if (Session* session = sessionOfDisk(disk)) {
        if (session->pending && !unchanged(*session)) {
            noteForUser(disk.string() + " was changed by another program while it was switched; " +
                        "it was left as that program wrote it");
            dropSession(session);
            return FileError::Locked;
        }
        // Written in place, it is read through its export, begun again when it ended or the
        // disk changed since (qemu keeps some of what it read).
        if (session->notInPlace.empty()) {
            if (!session->exported.running() || (!session->writable && !unchanged(*session))) {
                const FileError error = exportView(*session, false);
                if (error != FileError::None) {
                    dropSession(session);
                    return error;
                }
            }
            file = session->raw;
            return FileError::None;
        }
        if (!unchanged(*session)) {
            const FileError error = copyToRaw(*session);
            if (error != FileError::None) {
                dropSession(session);
                return error;
            }
        }
        file = session->raw;
        return FileError::None;
    }
    if (isBlockDevice(disk)) {
        return FileError::None;
    }
    const int fd = ::open(disk.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return FileError::None;
    }
    const std::optional<DiskKind> kind = recognise(fd);
    ::close(fd);
    if (!kind) {
        return FileError::None;
    }
    if (kind->unreadable) {
        noteForUser(disk.string() + " " + kind->refusal);
        return FileError::MediaError;
    }
    // The copy lies beside the disk where it can (the room the disk's file system has is the
    // room a switch needs anyway), else in the temporary directory; unnamed either way, so
    // no end of the program leaves it behind.
    FileError error = FileError::DiskFull;
    Session session;
    session.disk = disk;
    session.kind = *kind;
    session.notInPlace = !kind->refusal.empty()     ? kind->refusal
                         : !kind->wholeOnly.empty() ? kind->wholeOnly
                                                    : exportUnavailable();
    std::string unmountable;
    if (session.notInPlace.empty() &&
        (error = exportView(session, false, &unmountable)) != FileError::None) {
        if (unmountable.empty()) {
            return error;
        }
        session.notInPlace = unmountable;  // the raw copy, then
    }
    if (session.notInPlace.empty()) {
        session.raw =
            "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(session.rawFd);
        sessions().push_back(std::move(session));
        setDriveCSwitchEnd(&endSwitch);
        file = sessions().back().raw;
        return FileError::None;
    }
    for (const bool beside : {true, false}) {
        session.rawFd = beside ? unnamedFileIn(disk.parent_path()) : unnamedTemporary();
        if (session.rawFd < 0) {
            error = fileErrorFromErrno(errno);
            continue;
        }
        session.raw =
            "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(session.rawFd);
        error = copyToRaw(session);
        if (error == FileError::None) {
            break;
        }
        ::close(session.rawFd);
        if (error != FileError::DiskFull) {
            return error;
        }
    }
    if (error != FileError::None) {
        return error;
    }
    sessions().push_back(std::move(session));
    setDriveCSwitchEnd(&endSwitch);
    file = sessions().back().raw;
    return FileError::None;
}

bool isVirtualDiskCopy(const fs::path& file) {
    return sessionOfCopy(file) != nullptr;
}

fs::path virtualDiskBehind(const fs::path& rawFile) {
    const Session* session = sessionOfCopy(rawFile);
    return session != nullptr ? session->disk : rawFile;
}

int openVirtualDiskForWriting(const fs::path& rawFile, FileError& error) {
    Session* session = sessionOfCopy(rawFile);
    if (session == nullptr) {
        error = FileError::PathNotFound;
        return -1;
    }
    const fs::path disk = session->disk;
    if (!session->kind.refusal.empty()) {
        noteForUser(disk.string() + " " + session->kind.refusal + "; it is not switched");
        error = FileError::AccessError;
        return -1;
    }
    // In place through qemu's block layer where it can be had; else written anew beside itself.
    // Held already (a switch that holds it holds it again), its writable export is running.
    const bool exported = session->exported.running() && session->writable;
    const bool inPlace = session->notInPlace.empty();
    if (inPlace && !exported) {
        stopExport(session->exported);  // the read-only one: it has the disk open
    }
    if (!inPlace && session->kind.format == "vhdx") {
        noteForUser(disk.string() + " is a VHDX disk, which bootmenu writes only in place (" +
                    session->notInPlace + "); it is not switched");
        error = FileError::AccessError;
        return -1;
    }
    if (!inPlace) {
        const fs::path folder = disk.parent_path().empty() ? "." : disk.parent_path();
        if (::access(folder.c_str(), W_OK | X_OK) != 0) {
            noteForUser(disk.string() + " is written anew beside itself (not in place: " +
                        session->notInPlace + "), but its folder " + folder.string() +
                        " is not writable; it is not switched");
            error = FileError::AccessError;
            return -1;
        }
    }
    int fd;
    do {
        fd = ::open(disk.c_str(), O_RDWR | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = fileErrorFromErrno(errno);
        return -1;
    }
    // qemu's own image lock, which a virtual machine running on the disk holds: the export
    // takes it (and is refused) itself; qemu-img info tells it for the other way.
    error = FileError::None;
    if (!inPlace) {
        const ToolRun info = runQemuImg({"info", "-f", session->kind.format, disk.string()});
        error = info.ok() ? FileError::None : qemuImgError(info, disk);
    } else if (!exported && heldByQemu(fd)) {
        noteForUser(disk.string() +
                    " is in use by a virtual machine (qemu's image lock is held); shut it down "
                    "first");
        error = FileError::Locked;
    }
    struct stat st {};
    if (error == FileError::None && ::fstat(fd, &st) != 0) {
        error = fileErrorFromErrno(errno);
    }
    // This process's own export has the disk open, and holds it already.
    if (error == FileError::None && !exported) {
        if (const auto holder = findHolder(HeldFile{st.st_dev, st.st_ino, {}})) {
            noteForUser(disk.string() + " is open in " + holder->program + " (process " +
                        std::to_string(holder->pid) + "); close it first");
            error = FileError::Locked;
        }
    }
    if (error == FileError::None && !exported && signatureOf(st) != session->from) {
        if (session->pending) {
            noteForUser(disk.string() + " was changed by another program while it was switched; " +
                        "it was left as that program wrote it");
            error = FileError::Locked;
        } else if (!inPlace) {
            error = copyToRaw(*session);
        }
    }
    if (error != FileError::None) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int openVirtualDiskContent(const DiskImage& disk, FileError& error) {
    Session* session = sessionOfCopy(disk.file);
    if (session == nullptr) {
        error = FileError::PathNotFound;
        return -1;
    }
    if (session->notInPlace.empty() && !(session->exported.running() && session->writable)) {
        error = exportView(*session, true);
        if (error != FileError::None) {
            return -1;
        }
    } else if (!session->notInPlace.empty()) {
        noteForUser(session->disk.string() +
                    " is written anew through a raw copy, not in place: " + session->notInPlace);
    }
    session->fsOffset = disk.offset;
    int fd = -1;
    error = openImageFile(disk, true, fd);
    if (error != FileError::None) {
        endInPlace(*session);
        return -1;
    }
    return fd;
}

void closeVirtualDiskContent(const fs::path& rawFile, int fd) {
    if (fd >= 0) {
        ::close(fd);
    }
    Session* session = sessionOfCopy(rawFile);
    if (session == nullptr || !session->notInPlace.empty()) {
        return;
    }
    endInPlace(*session);
    // Exported again read-only, for what reads the raw name next (where that cannot be had,
    // it reads nothing: an I/O error).
    if (!session->exported.running()) {
        exportView(*session, false);
    }
}

void endVirtualDiskExports() {
    stopAllExports();
}

namespace {

// Whether a QCOW2 holds compressed clusters: its new disk is compressed too.
bool compressed(const Session& session) {
    if (session.kind.format != "qcow2") {
        return false;
    }
    const ToolRun check =
        runQemuImg({"check", "-U", "--output=json", "-f", "qcow2", session.disk.string()});
    const std::size_t at = check.out.find("\"compressed-clusters\":");
    return at != std::string::npos &&
           check.out.find_first_of("123456789", at) < check.out.find_first_of(",}", at);
}

// Converts the session's raw copy into a new disk beside the old one and renames it over it;
// the disk is held. A failure drops the session, whose copy then holds what the disk does not.
FileError writeBack(Session* session) {
    const fs::path disk = session->disk;
    struct stat old {};
    if (::stat(disk.c_str(), &old) != 0) {
        const FileError error = fileErrorFromErrno(errno);
        dropSession(session);
        return error;
    }
    if (signatureOf(old) != session->from) {
        noteForUser(disk.string() + " was changed by another program while it was switched; " +
                    "it was left as that program wrote it");
        dropSession(session);
        return FileError::Locked;
    }
    // The new disk is made under a name of its own beside the old one; a run killed before
    // the rename leaves it there, and the next switch writes over it.
    const fs::path fresh = freshName(disk);
    std::vector<std::string> args{"convert", "-f", "raw", "-O", session->kind.format};
    if (compressed(*session)) {
        args.push_back("-c");
    }
    if (!session->kind.options.empty()) {
        args.insert(args.end(), {"-o", session->kind.options});
    }
    args.insert(args.end(), {session->raw.string(), fresh.string()});
    removeLeftover(disk);
    struct stat there {};
    if (::lstat(fresh.c_str(), &there) == 0) {
        // Not this user's: qemu-img would write wherever a link there leads.
        noteForUser(fresh.string() + " is in the way and is not bootmenu's; remove it");
        dropSession(session);
        return FileError::AccessError;
    }
    // What deleted files held reads as zeros, which the conversion leaves out.
    releaseFreeClusters(session->rawFd, session->fsOffset);
    const std::string identity = readIdentity(disk, session->kind.format);
    const ToolRun converted = runQemuImg(args);
    FileError error = converted.ok() ? FileError::None : qemuImgError(converted, disk);
    if (error == FileError::None && !giveIdentity(fresh, session->kind.format, identity)) {
        noteForUser(disk.string() + ": its identity (UUIDs, ddb lines) could not be kept in its " +
                    "new disk; it was left as it was");
        error = FileError::MediaError;
    }
    if (error == FileError::None) {
        error = settle(fresh, old);
    }
    if (error == FileError::None && ::rename(fresh.c_str(), disk.c_str()) != 0) {
        error = fileErrorFromErrno(errno);
    }
    if (error != FileError::None) {
        ::unlink(fresh.c_str());
        if (error == FileError::DiskFull) {
            noteForUser("no room beside " + disk.string() +
                        " for its new disk; it was left as it was");
        }
        // The copy holds what the disk does not: it is made again from the disk next time.
        dropSession(session);
        return error;
    }
    syncDirectoryOf(disk);
    struct stat now {};
    if (::stat(disk.c_str(), &now) == 0) {
        session->from = signatureOf(now);
    }
    session->pending = false;
    return FileError::None;
}

// Holds the disk of a session again, as ImageWriteLock does, for the write-back at a switch's end.
int holdAgain(const Session& session, FileError& error) {
    const int fd = openVirtualDiskForWriting(session.raw, error);
    if (fd < 0) {
        return -1;
    }
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    // The switch that ends here may hold the disk's lock itself, on another descriptor.
    const bool ours = heldByThisProcess(session.raw);
    if ((!ours && ::flock(fd, LOCK_EX | LOCK_NB) != 0) ||
        (::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK)) {
        noteForUser(session.disk.string() + " is held by another program; close it first");
        error = FileError::Locked;
        ::close(fd);
        return -1;
    }
    return fd;
}

// The end of a switch: each disk with replaced files waiting is written back (keep), or its
// copy dropped so that it is made again from the disk (not keep).
FileError endSwitch(bool keep) {
    std::vector<fs::path> waiting;
    for (const auto& session : sessions()) {
        if (session.pending) {
            waiting.push_back(session.raw);
        }
    }
    FileError first = FileError::None;
    for (const auto& raw : waiting) {
        Session* session = sessionOfCopy(raw);
        if (session == nullptr) {
            continue;
        }
        FileError error = FileError::None;
        const int fd = keep ? holdAgain(*session, error) : -1;
        if (fd >= 0) {
            error = writeBack(sessionOfCopy(raw));
            ::close(fd);
        } else if (Session* dropped = sessionOfCopy(raw)) {
            dropSession(dropped);
        }
        first = first == FileError::None ? error : first;
    }
    return first;
}

}  // namespace

FileError writeBackVirtualDisk(const fs::path& rawFile) {
    Session* session = sessionOfCopy(rawFile);
    if (session == nullptr) {
        return FileError::None;
    }
    // After files were replaced: the clusters this switch freed are taken again by the next
    // one before new ones.
    rewindAllocation(session->rawFd, session->fsOffset);
    if (session->notInPlace.empty()) {
        return FileError::None;  // written in place already
    }
    if (driveCSwitchOpen()) {
        session->pending = true;  // the switch's end writes the pair back at once
        return FileError::None;
    }
    return writeBack(session);
}

}  // namespace platform::posix
