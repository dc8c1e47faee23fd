// A block device as drive C on Linux: its partitions and whole disk found in /sys, mounts in
// /proc/self/mountinfo, other programs' open files in /proc/*/fd.

#include "platform/posix/drive_c/block_device.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/posix/file_handle.hpp"
#include "platform/user_notes.hpp"

namespace platform::posix {

namespace fs = std::filesystem;

namespace {

// The path is built from the number alone, so a block device reached under any name or symlink
// leads to the same entry: major 8, minor 1 gives /sys/dev/block/8:1.
std::string sysfsDirectory(dev_t device) {
    return "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
}

// Reads the "major:minor" text of a sysfs dev file, so "8:1" becomes makedev(8, 1). A file that is
// missing or does not parse gives nullopt, and callers then leave that device out.
std::optional<dev_t> deviceNumberIn(const fs::path& devFile) {
    std::ifstream in(devFile);
    unsigned majorNumber = 0;
    unsigned minorNumber = 0;
    char colon = 0;
    if (in >> majorNumber >> colon >> minorNumber && colon == ':') {
        return makedev(majorNumber, minorNumber);
    }
    return std::nullopt;
}

// The device itself and every device that shares its bytes: a whole disk's partitions, or a
// partition's whole disk.
std::vector<dev_t> sharingDevices(dev_t device) {
    std::vector<dev_t> devices{device};
    std::error_code ec;
    // The /sys/dev/block entry is a symlink. Resolving it gives the real directory, in which a
    // partition sits below its disk (.../sda/sda1), and both the parent step and the scan for
    // children below depend on that.
    const fs::path dir = fs::canonical(sysfsDirectory(device), ec);
    if (ec) {
        return devices;
    }
    // Only a partition's directory has a file named "partition". For sda1 the result is sda1 and
    // sda; its sibling sda2 is left out because it shares no bytes with sda1, so a mount on sda2
    // does not count against sda1.
    if (fs::exists(dir / "partition", ec)) {
        if (const auto whole = deviceNumberIn(dir.parent_path() / "dev")) {
            devices.push_back(*whole);
        }
        return devices;
    }
    // For a whole disk the children also include plain attribute folders such as queue; the
    // "partition" file tells the real partitions from them.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        std::error_code entryError;
        if (fs::exists(entry.path() / "partition", entryError)) {
            if (const auto part = deviceNumberIn(entry.path() / "dev")) {
                devices.push_back(*part);
            }
        }
    }
    return devices;
}

bool contains(const std::vector<dev_t>& devices, dev_t device) {
    return std::find(devices.begin(), devices.end(), device) != devices.end();
}

// mountinfo writes a blank, a tab, a newline and a backslash in a name as \ooo.
std::string unescapeMountName(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The bound guarantees three characters after the backslash. "\040" is read as octal 40,
        // which is 32, a blank; the loop's own ++i then steps past the last digit. A backslash not
        // followed by three octal digits is kept as it stands.
        if (text[i] == '\\' && i + 3 < text.size()) {
            const std::string digits = text.substr(i + 1, 3);
            if (digits.size() == 3 && std::all_of(digits.begin(), digits.end(),
                                                  [](char c) { return c >= '0' && c <= '7'; })) {
                out += static_cast<char>(std::strtol(digits.c_str(), nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The device here is the one that matched, which may be a partition of the disk that was asked
// about, so that a message can name the mounted partition itself.
struct MountOn {
    dev_t device = 0;
    std::string point;
};

// Where a file system on one of devices is mounted: by the device number the kernel gives the
// mount, or by its source naming one of the devices (as a FUSE mount does).
std::optional<MountOn> findMount(const std::vector<dev_t>& devices) {
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id;
        std::string parent;
        std::string numbers;
        std::string root;
        std::string point;
        if (!(fields >> id >> parent >> numbers >> root >> point)) {
            continue;
        }
        unsigned majorNumber = 0;
        unsigned minorNumber = 0;
        char colon = 0;
        std::istringstream pair(numbers);
        std::optional<dev_t> mounted;
        if (pair >> majorNumber >> colon >> minorNumber && colon == ':' &&
            contains(devices, makedev(majorNumber, minorNumber))) {
            mounted = makedev(majorNumber, minorNumber);
        }
        std::string word;
        // A varying number of optional fields precedes the lone "-", so the type and the source
        // can only be found by reading up to it. When the device number has already matched,
        // nothing more is read.
        while (!mounted && fields >> word && word != "-") {
        }
        std::string type;
        std::string source;
        // A source that is not an absolute path, such as "tmpfs", cannot name a device node and is
        // passed over without a stat.
        if (!mounted && fields >> type >> source && !source.empty() && source.front() == '/') {
            struct stat st {};
            const std::string name = unescapeMountName(source);
            // The comparison uses st_rdev, the number of the device the node stands for; st_dev
            // would be that of the file system holding the node.
            if (::stat(name.c_str(), &st) == 0 && S_ISBLK(st.st_mode) &&
                contains(devices, st.st_rdev)) {
                mounted = st.st_rdev;
            }
        }
        if (mounted) {
            return MountOn{*mounted, unescapeMountName(point)};
        }
    }
    return std::nullopt;
}

// The name /dev gives a device number, for messages; the device drive C names otherwise.
std::string deviceName(dev_t device, const fs::path& named) {
    struct stat st {};
    // The user's own spelling is kept when it names this very device. Otherwise the last part of
    // the resolved sysfs path is used, so 8:1 becomes /dev/sda1 even if drive C was given as
    // /dev/sda.
    if (::stat(named.c_str(), &st) == 0 && st.st_rdev == device) {
        return named.string();
    }
    std::error_code ec;
    const fs::path dir = fs::canonical(sysfsDirectory(device), ec);
    return ec ? named.string() : "/dev/" + dir.filename().string();
}

std::string programName(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name.empty() ? "another program" : name;
}

bool isHeld(const HeldFile& file, const struct stat& st) {
    // Block devices are matched by device number, so an open through another node or name for the
    // same device is found too. Other files need both device and inode, as an inode number is
    // unique only within one file system.
    if (!file.blockDevices.empty()) {
        return S_ISBLK(st.st_mode) && contains(file.blockDevices, st.st_rdev);
    }
    return st.st_dev == file.device && st.st_ino == file.inode;
}

// Whether descriptor fd of process pid is open for writing, as its fdinfo's flags say.
bool openForWriting(int pid, const char* fd) {
    std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + fd);
    std::string key;
    while (info >> key) {
        if (key == "flags:") {
            unsigned long flags = 0;
            info >> std::oct >> flags;
            // The flags are printed in octal. 0100002 masked with O_ACCMODE leaves 2, O_RDWR, and
            // counts; 0100000 leaves 0, O_RDONLY, and does not.
            return (flags & O_ACCMODE) != O_RDONLY;
        }
    }
    return true;  // unknown: counted, as before fdinfo
}

// The file of process pid that is one of file's, if any: its device number for a block device.
std::optional<dev_t> openedBy(int pid, const HeldFile& file) {
    const std::string fdDir = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = ::opendir(fdDir.c_str());
    if (dir == nullptr) {
        return std::nullopt;  // gone, or another user's process this one may not look into
    }
    std::optional<dev_t> found;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        struct stat st {};
        const std::string link = fdDir + "/" + entry->d_name;
        // stat follows the descriptor's link to the open file itself, so a file renamed or deleted
        // since it was opened still matches. The fdinfo file is read only for a descriptor that
        // has matched and only when writersOnly asks for it.
        if (::stat(link.c_str(), &st) == 0 && isHeld(file, st) &&
            (!file.writersOnly || openForWriting(pid, entry->d_name))) {
            // For a regular file this number has no meaning to the caller; that the optional holds
            // a value is what reports the match.
            found = st.st_rdev;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

}  // namespace

// stat follows symlinks, so a link under /dev/disk/by-id counts as the device it points to.
bool isBlockDevice(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISBLK(st.st_mode);
}

bool isDiskFile(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode));
}

std::optional<Holder> findHolder(const HeldFile& file) {
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) {
        return std::nullopt;
    }
    const int self = static_cast<int>(::getpid());
    std::optional<Holder> holder;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Only wholly numeric names in /proc are processes. This process is skipped because
        // callers may hold the file open themselves, as openBlockDeviceForWriting does during its
        // second search.
        if (end == entry->d_name || *end != '\0' || pid <= 0 || pid == self) {
            continue;
        }
        if (const auto device = openedBy(static_cast<int>(pid), file)) {
            holder = Holder{static_cast<int>(pid), programName(static_cast<int>(pid)), *device};
            break;
        }
    }
    ::closedir(proc);
    return holder;
}

namespace {

// The first line of a file of /sys, or "" when it cannot be read.
std::string sysfsLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

FileError refuseLoopBacked(int imageFd, std::uint64_t offset, const fs::path& named) {
    struct stat image {};
    // Only a regular file is checked for loop devices here; a block device gets its own checks in
    // openBlockDeviceForWriting.
    if (::fstat(imageFd, &image) != 0 || !S_ISREG(image.st_mode)) {
        return FileError::None;
    }
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/sys/block", ec)) {
        const fs::path loop = entry.path() / "loop";
        // A block device that is not an attached loop device has no backing_file, which reads as
        // "" and is skipped below.
        const std::string backing = sysfsLine(loop / "backing_file");
        struct stat st {};
        // The backing file's name as the kernel keeps it; the same file by device and inode.
        if (backing.empty() || ::stat(backing.c_str(), &st) != 0 || st.st_dev != image.st_dev ||
            st.st_ino != image.st_ino) {
            continue;
        }
        const std::uint64_t start = std::strtoull(sysfsLine(loop / "offset").c_str(), nullptr, 10);
        const std::uint64_t limit =
            std::strtoull(sysfsLine(loop / "sizelimit").c_str(), nullptr, 10);
        // A sizelimit of 0 means the loop device runs to the end of the file, so it is never
        // skipped here. With start 0, limit 1048576 and offset 1048576 the loop device ends just
        // where the file system begins, and the two do not overlap.
        if (limit != 0 && start + limit <= offset) {
            continue;  // it ends before drive C's file system starts
        }
        const auto device = deviceNumberIn(entry.path() / "dev");
        const std::string name = "/dev/" + entry.path().filename().string();
        // The loop device's partitions are searched as well, since an image of a whole disk is
        // usually mounted through one of them, such as loop0p1.
        const auto mount = device ? findMount(sharingDevices(*device)) : std::nullopt;
        std::string note = named.string();
        if (mount) {
            note.append(" is mounted on ").append(mount->point).append(" through ").append(name);
            note.append("; unmount it first");
        } else {
            note.append(" is attached to ").append(name).append("; detach it first (losetup -d ");
            note.append(name).append(")");
        }
        noteForUser(note);
        return FileError::Locked;
    }
    return FileError::None;
}

void explainDeviceAccess(const fs::path& device) {
    noteForUser(device.string() +
                ": Permission denied; add yourself to the disk group or use sudo");
}

int openBlockDeviceForWriting(const fs::path& device, FileError& error) {
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0) {
        error = fileErrorFromErrno(errno);
        return -1;
    }
    // One list serves the mount check and both searches for holders, so all three agree on what
    // shares bytes with the device.
    const std::vector<dev_t> devices = sharingDevices(st.st_rdev);
    // Checked before opening, because a failed exclusive open says only EBUSY and could not name
    // the mount point.
    if (const auto mount = findMount(devices)) {
        noteForUser(deviceName(mount->device, device) + " is mounted on " + mount->point +
                    "; unmount it first");
        error = FileError::Locked;
        return -1;
    }
    int fd;
    do {
        // Without O_CREAT, O_EXCL on a block device makes Linux refuse the open with EBUSY while
        // the device is mounted or claimed exclusively, and keeps the claim until the descriptor
        // is closed.
        fd = ::open(device.c_str(), O_RDWR | O_EXCL | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Saved at once, since the search and the notes below make calls that can overwrite errno.
        const int err = errno;
        if (err == EBUSY) {
            const auto holder = findHolder(HeldFile{0, 0, devices});
            // writersOnly stays false, so a program that only reads the device is found too. When
            // no process can be named, the note falls back to "in use by the system".
            noteForUser(holder ? deviceName(holder->device, device) + " is held by " +
                                     holder->program + " (process " + std::to_string(holder->pid) +
                                     "); close it first"
                               : device.string() + " is in use by the system; free it first");
            error = FileError::Locked;
        } else {
            if (err == EACCES || err == EPERM) {
                explainDeviceAccess(device);
            }
            error = fileErrorFromErrno(err);
        }
        return -1;
    }
    // O_EXCL conflicts only with other exclusive claims, so a program that opened the device
    // plainly does not make the open fail and has to be looked for. Searching after the open means
    // the exclusive claim is already held meanwhile; on a match the descriptor is closed, which
    // gives the claim up.
    if (const auto holder = findHolder(HeldFile{0, 0, devices})) {
        noteForUser(deviceName(holder->device, device) + " is open in " + holder->program +
                    " (process " + std::to_string(holder->pid) + "); close it first");
        ::close(fd);
        error = FileError::Locked;
        return -1;
    }
    error = FileError::None;
    return fd;
}

}  // namespace platform::posix
