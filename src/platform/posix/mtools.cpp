#include "platform/posix/mtools.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace platform::posix {

namespace {

constexpr std::size_t kMaxErrors = 4096;
constexpr int kImageFd = 3;  // where the image goes in the child when its name holds "@@"

// The configuration every run gets. HOME and MTOOLSRC point at a name that cannot hold a
// configuration file, so only the system's /etc/mtools.conf and these settings count.
constexpr const char* kEnvironment[] = {
    "MTOOLS_SKIP_CHECK=1",
    "MTOOLSRC=/dev/null",
    "HOME=/dev/null",
    "LC_ALL=C",
    "MTOOLS_LOWER_CASE=0",
    "MTOOLS_NO_VFAT=0",
    "MTOOLS_NAME_NUMERIC_TAIL=1",
};

struct ErrorText {
    std::string_view text;
    FileError kind;
};

// mtools reports errors as text only; these are the ones that have a kind of their own.
constexpr ErrorText kErrorTexts[] = {
    {"Disk full", FileError::DiskFull},
    {"No space left", FileError::DiskFull},
    {"Read-only file system", FileError::PermissionDenied},
    {"Permission denied", FileError::AccessError},
    {"not found", FileError::FileNotFound},
    {"non DOS media", FileError::MediaError},
    {"Cannot initialize", FileError::MediaError},
};

struct Pipe {
    int read = -1;
    int write = -1;
    ~Pipe() {
        if (read >= 0)
            ::close(read);
        if (write >= 0)
            ::close(write);
    }
};

std::string drainErrors(int fd) {
    std::string text;
    char chunk[512];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return text;
        }
        if (text.size() < kMaxErrors) {
            text.append(chunk, static_cast<std::size_t>(n));
        }
    }
}

}  // namespace

std::string toolName(std::string_view name) {
    return "::/" + std::string(name);
}

FileError toolError(const ToolResult& result) {
    if (result.spawnError != 0) {
        // mtools missing or not startable: drive C cannot be reached.
        return FileError::DiskNotReady;
    }
    for (const auto& row : kErrorTexts) {
        if (result.errors.find(row.text) != std::string::npos) {
            return row.kind;
        }
    }
    return FileError::DeviceIo;
}

ToolResult runMtools(const char* program, const DiskImage& disk,
                     const std::vector<std::string>& args, int outFd) {
    ToolResult result;
    std::vector<std::string> env;
    for (const char* entry : kEnvironment) {
        env.emplace_back(entry);
    }
    // Files get their times in the user's time zone, as on a directory.
    if (const char* tz = std::getenv("TZ")) {
        env.push_back(std::string("TZ=") + tz);
    }

    // mtools splits its image argument at "@@": a file name holding it is handed over open.
    int imageFd = -1;
    std::string image = disk.file.string();
    if (image.find("@@") != std::string::npos) {
        imageFd = ::open(disk.file.c_str(), O_RDONLY | O_CLOEXEC);
        if (imageFd < 0) {
            result.spawnError = errno;
            return result;
        }
        image = "/dev/fd/" + std::to_string(kImageFd);
    }
    if (disk.offset != 0 || imageFd >= 0) {
        image += "@@" + std::to_string(disk.offset);
    }

    std::vector<std::string> words{program, "-i", image};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (auto& entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    Pipe errors;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        result.spawnError = errno;
        if (imageFd >= 0)
            ::close(imageFd);
        return result;
    }
    errors.read = ends[0];
    errors.write = ends[1];

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, errors.write, 2);
    if (imageFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, imageFd, kImageFd);
    }

    // A process group of its own: a hang-up or Ctrl+C from the terminal reaches only the
    // program, which decides whether the file system is left mid-step.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);

    pid_t pid = -1;
    // The program is looked up in the user's PATH, as a command typed at the shell would be.
    const int spawned =
        ::posix_spawnp(&pid, program, &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (imageFd >= 0) {
        ::close(imageFd);
    }
    if (spawned != 0) {
        result.spawnError = spawned;
        return result;
    }
    ::close(std::exchange(errors.write, -1));
    result.errors = drainErrors(errors.read);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            result.status = -1;
            return result;
        }
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace platform::posix
