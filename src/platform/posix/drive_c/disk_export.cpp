// The export of a virtual disk on POSIX: the file under a private folder of the temporary
// directory, the daemon and its shell started with an argument vector, the shell's pipes
// close-on-exec on this side so that no other program keeps them open.

#include "platform/posix/drive_c/disk_export.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/posix/drive_c/mtools.hpp"
#include "platform/posix/drive_c/spawn_program.hpp"
#include "platform/posix/file_handle.hpp"
#include "platform/user_notes.hpp"

namespace platform::posix {

namespace fs = std::filesystem;

namespace {

// $1 the folder, $2 the file, the rest the daemon's options. The daemon writes its pid file
// once the export is mounted; "ready" tells this process so. A line other than "stop" (the
// pipe closed: this process is gone) waits for the programs that still have the file open.
constexpr const char* kShell = R"sh(trap '' HUP INT TERM QUIT PIPE
dir=$1 file=$2
shift 2
gone() { rm -f "$file" "$dir/pid" "$dir/err" "$dir/status"; rmdir "$dir"; }
{ qemu-storage-daemon --pidfile "$dir/pid" "$@" </dev/null >/dev/null 2>"$dir/err"
  echo $? >"$dir/status"; } &
until [ -s "$dir/pid" ] || [ -s "$dir/status" ]; do sleep 0.005; done
if [ ! -s "$dir/pid" ]; then wait; cat "$dir/err" >&2; gone; exit 1; fi
pid=$(cat "$dir/pid")
echo ready
IFS= read -r word || word=
if [ "$word" != stop ]; then
    in_use() {
        for link in /proc/[0-9]*/fd/*; do
            [ "$(readlink "$link" 2>/dev/null)" = "$file" ] && return 0
        done
        return 1
    }
    while in_use; do sleep 0.01; done
fi
kill -TERM "$pid"
wait
if grep -qF " $file " /proc/self/mountinfo; then
    fusermount3 -u -z "$file" 2>/dev/null || umount -l "$file"
fi
gone
)sh";

// qemu's option syntax doubles a comma inside a value.
std::string optionValue(const std::string& text) {
    std::string out;
    for (const char c : text) {
        out += c;
        if (c == ',') {
            out += ',';
        }
    }
    return out;
}

bool mentions(const std::string& text, const char* words) {
    return text.find(words) != std::string::npos;
}

void closeIfOpen(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

std::string readAll(int fd) {
    std::string text;
    std::array<char, 512> chunk{};
    ssize_t n;
    while ((n = ::read(fd, chunk.data(), chunk.size())) != 0) {
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        text.append(chunk.data(), static_cast<std::size_t>(n));
    }
    return text;
}

// The first line the shell writes; "" at its end.
std::string readLine(int fd) {
    std::string line;
    char c = 0;
    ssize_t n;
    while ((n = ::read(fd, &c, 1)) != 0) {
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (c == '\n') {
            break;
        }
        line += c;
    }
    return line;
}

void waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

fs::path temporaryDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? fs::path(tmp) : fs::path("/tmp");
}

// The folder of an export that a run killed before its shell started left behind: named
// after that run, which is gone, its file not mounted. Removed with what is in it.
void removeStaleExports(const fs::path& tmp) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(tmp, ec)) {
        const std::string name = entry.path().filename().string();
        static constexpr std::string_view kPrefix = "bootmenu-export.";
        if (name.rfind(kPrefix, 0) != 0) {
            continue;
        }
        const std::size_t dot = name.find('.', kPrefix.size());
        const std::string pid = name.substr(kPrefix.size(), dot - kPrefix.size());
        struct stat folder {};
        struct stat file {};
        const fs::path disk = entry.path() / "disk";
        if (dot == std::string::npos || pid.empty() ||
            pid.find_first_not_of("0123456789") != std::string::npos ||
            fs::exists("/proc/" + pid, ec) || ::lstat(entry.path().c_str(), &folder) != 0 ||
            !S_ISDIR(folder.st_mode) || folder.st_uid != ::geteuid() ||
            (::lstat(disk.c_str(), &file) == 0 && file.st_dev != folder.st_dev)) {
            continue;
        }
        fs::remove_all(entry.path(), ec);
    }
}

}  // namespace

std::string exportUnavailable() {
    struct stat fuse {};
    if (::stat("/dev/fuse", &fuse) != 0 || !S_ISCHR(fuse.st_mode)) {
        return "there is no /dev/fuse";
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0 && findTool("fusermount3").empty()) {
        return "/dev/fuse is not open to this user and fusermount3 (package fuse3) is missing";
    }
    if (findTool("qemu-storage-daemon").empty()) {
        return "qemu-storage-daemon (package qemu-system-common) is not installed";
    }
    return {};
}

FileError startExport(const fs::path& disk, const std::string& format, bool writable,
                      DiskExport& exported, std::string& why) {
    const fs::path tmp = temporaryDirectory();
    removeStaleExports(tmp);
    std::string folder =
        (tmp / ("bootmenu-export." + std::to_string(::getpid()) + ".XXXXXX")).string();
    if (::mkdtemp(folder.data()) == nullptr) {
        why = folder + ": " + std::strerror(errno);
        return fileErrorFromErrno(errno);
    }
    const fs::path file = fs::path(folder) / "disk";
    const int made = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made < 0) {
        const int saved = errno;
        ::rmdir(folder.c_str());
        why = file.string() + ": " + std::strerror(saved);
        return fileErrorFromErrno(saved);
    }
    ::close(made);

    std::array<int, 2> in{-1, -1};
    std::array<int, 2> out{-1, -1};
    std::string errName = folder + "/shell-err";
    const int err = ::open(errName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (err >= 0) {
        ::unlink(errName.c_str());
    }
    if (err < 0 || ::pipe2(in.data(), O_CLOEXEC) != 0 || ::pipe2(out.data(), O_CLOEXEC) != 0) {
        why = std::string("no pipe for qemu-storage-daemon: ") + std::strerror(errno);
        for (int* fd : {&in[0], &in[1], &out[0], &out[1]}) {
            closeIfOpen(*fd);
        }
        if (err >= 0) {
            ::close(err);
        }
        ::unlink(file.c_str());
        ::rmdir(folder.c_str());
        return FileError::DiskNotReady;
    }

    const std::string path = optionValue(disk.string());
    // Read-only, the disk is shared with whatever else has it open, as qemu-img -U reads it.
    const std::string access = writable ? ",discard=unmap" : ",read-only=on,force-share=on";
    std::vector<std::string> args{"sh",
                                  "-c",
                                  kShell,
                                  "sh",
                                  folder,
                                  file.string(),
                                  "--blockdev",
                                  "driver=file,node-name=file" + access + ",filename=" + path,
                                  "--blockdev",
                                  "driver=" + format + ",node-name=disk,file=file" + access,
                                  "--export",
                                  std::string("type=fuse,id=disk,node-name=disk,writable=") +
                                      (writable ? "on" : "off") +
                                      ",mountpoint=" + optionValue(file.string())};
    std::vector<std::string> env = qemuEnvironment();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    pid_t pid = -1;
    const int spawned = spawnInOwnGroup(pid, "/bin/sh", false, actions, args, env);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (spawned != 0) {
        why = std::string("/bin/sh: ") + std::strerror(spawned);
        ::close(in[1]);
        ::close(out[0]);
        ::close(err);
        ::unlink(file.c_str());
        ::rmdir(folder.c_str());
        return FileError::DiskNotReady;
    }
    if (readLine(out[0]) == "ready") {
        ::close(err);
        exported = DiskExport{pid, in[1], out[0], file};
        return FileError::None;
    }
    // The shell has ended, and removed the file and its folder.
    ::close(in[1]);
    readAll(out[0]);
    ::close(out[0]);
    waitFor(pid);
    ::lseek(err, 0, SEEK_SET);
    const std::string errors = readAll(err);
    ::close(err);
    // "qemu-storage-daemon: --blockdev OPTIONS: what went wrong": the last part says it.
    const std::string first = errors.substr(0, errors.find('\n'));
    const std::size_t said = first.rfind(": ");
    why = said == std::string::npos ? first : first.substr(said + 2);
    // FUSE itself refused (no permission on /dev/fuse, no fusermount3 that works): not the
    // disk's fault, and the other way can still write it.
    if (mentions(errors, "Failed to mount FUSE") || errors.rfind("fuse: ", 0) == 0) {
        const std::string line = errors.substr(0, errors.find('\n'));
        why = "FUSE cannot be mounted here (" + line.substr(line.rfind("fuse: ", 0) == 0 ? 6 : 0) +
              ")";
        return FileError::DiskNotReady;
    }
    if (mentions(errors, "lock")) {
        return FileError::Locked;
    }
    if (mentions(errors, "Permission denied")) {
        return FileError::AccessError;
    }
    if (mentions(errors, "Read-only file system")) {
        return FileError::PermissionDenied;
    }
    return FileError::MediaError;
}

void stopExport(DiskExport& exported) {
    if (!exported.running()) {
        return;
    }
    static constexpr char kStop[] = "stop\n";
    while (::write(exported.toShell, kStop, sizeof kStop - 1) < 0 && errno == EINTR) {
    }
    closeIfOpen(exported.toShell);
    readAll(exported.fromShell);  // the shell's end closes it
    closeIfOpen(exported.fromShell);
    waitFor(exported.shell);
    exported.shell = -1;
}

}  // namespace platform::posix
