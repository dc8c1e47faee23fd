#include "platform/posix/drive_c/mtools.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/posix/drive_c/spawn_program.hpp"
#include "platform/user_notes.hpp"

namespace platform::posix {

namespace {

constexpr std::size_t kMaxErrors = 4096;
constexpr int kImageFd = 3;   // the image in the child
constexpr int kSourceFd = 4;  // the host file the child reads (kSourceName)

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
    {"No directory slots", FileError::TooManyFiles},
    {"Read-only file system", FileError::PermissionDenied},
    {"Permission denied", FileError::AccessError},
    {"not found", FileError::FileNotFound},
    {"non DOS media", FileError::MediaError},
    {"Cannot initialize", FileError::MediaError},
};

struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }
    void reset() {
        if (fd >= 0) {
            ::close(std::exchange(fd, -1));
        }
    }
};

bool makePipe(Descriptor& read, Descriptor& write) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return false;
    }
    read.fd = ends[0];
    write.fd = ends[1];
    return true;
}

// Reads the child's standard output and standard error until both end.
void readChild(pid_t pid, Descriptor& out, Descriptor& err, const ToolCall& call,
               ToolResult& result) {
    std::array<char, 64 * 1024> chunk{};
    bool wanted = true;
    while (out.fd >= 0 || err.fd >= 0) {
        pollfd fds[2] = {{out.fd, POLLIN, 0}, {err.fd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (int i = 0; i < 2; ++i) {
            Descriptor& from = i == 0 ? out : err;
            if (from.fd < 0 || fds[i].revents == 0) {
                continue;
            }
            const ssize_t n = ::read(from.fd, chunk.data(), chunk.size());
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                from.reset();
                continue;
            }
            const std::string_view piece(chunk.data(), static_cast<std::size_t>(n));
            if (i == 1) {
                if (result.errors.size() < kMaxErrors) {
                    result.errors.append(piece);
                }
            } else if (wanted && !call.output(piece)) {
                // Nothing more is wanted: a reading program is ended rather than read out.
                wanted = false;
                result.stopped = true;
                ::kill(pid, SIGKILL);
            }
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

std::string findTool(std::string_view program) {
    const char* path = std::getenv("PATH");
    const std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string_view::npos) {
            end = dirs.size();
        }
        const std::string_view dir = dirs.substr(start, end - start);
        std::string candidate =
            (dir.empty() ? std::string(".") : std::string(dir)) + "/" + std::string(program);
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

const char* missingTool(std::initializer_list<const char*> programs) {
    for (const char* program : programs) {
        if (findTool(program).empty()) {
            noteForUser(std::string("a disk image as drive C needs mtools, and its ") + program +
                        " is not in PATH; install the mtools package");
            return program;
        }
    }
    return nullptr;
}

ToolResult runMtools(const ToolImage& image, const ToolCall& call) {
    const std::string path = findTool(call.program);
    if (path.empty()) {
        missingTool({call.program});
        ToolResult result;
        result.spawnError = ENOENT;
        return result;
    }
    std::vector<std::string> words{
        call.program, "-i",
        "/dev/fd/" + std::to_string(kImageFd) + "@@" + std::to_string(image.offset)};
    words.insert(words.end(), call.args.begin(), call.args.end());
    return runTool(path, std::move(words), image, call);
}

ToolResult runTool(const std::string& path, std::vector<std::string> words, const ToolImage& image,
                   const ToolCall& call) {
    ToolResult result;
    std::vector<std::string> env;
    for (const char* entry : kEnvironment) {
        env.emplace_back(entry);
    }
    // Files get their times in the user's time zone, as on a directory.
    if (const char* tz = std::getenv("TZ")) {
        env.push_back(std::string("TZ=") + tz);
    }

    // Copies above the numbers the child's descriptors get, so that no move in the child
    // overwrites a descriptor another move still needs.
    Descriptor imageCopy, sourceCopy;
    imageCopy.fd = ::fcntl(image.fd, F_DUPFD_CLOEXEC, 10);
    if (call.sourceFd >= 0) {
        sourceCopy.fd = ::fcntl(call.sourceFd, F_DUPFD_CLOEXEC, 10);
    }
    Descriptor errRead, errWrite, outRead, outWrite;
    if (imageCopy.fd < 0 || (call.sourceFd >= 0 && sourceCopy.fd < 0) ||
        !makePipe(errRead, errWrite) || (call.output && !makePipe(outRead, outWrite))) {
        result.spawnError = errno;
        return result;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (call.output) {
        posix_spawn_file_actions_adddup2(&actions, outWrite.fd, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, errWrite.fd, 2);
    posix_spawn_file_actions_adddup2(&actions, imageCopy.fd, kImageFd);
    if (sourceCopy.fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, sourceCopy.fd, kSourceFd);
    }

    // A process group of its own: a hang-up or Ctrl+C from the terminal reaches only the
    // program, which decides whether the file system is left mid-step.
    pid_t pid = -1;
    const int spawned = spawnInOwnGroup(pid, path.c_str(), false, actions, words, env);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.spawnError = spawned;
        return result;
    }
    errWrite.reset();
    outWrite.reset();
    readChild(pid, outRead, errRead, call, result);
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
