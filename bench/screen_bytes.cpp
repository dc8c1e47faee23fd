// Counts the bytes a full-screen program writes for each step of a session in an 80x25
// pseudo-terminal: the first screen, then each key sent, until the program has been quiet
// for a while. Prints one "name bytes" line per step.
//
// usage: screen_bytes [--quiet MS] [--dump FILE] [--step NAME SEQ]... -- PROGRAM [ARGS...]
// SEQ is written with C escapes (\x1b[B for Down). --dump writes every byte received to FILE.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pty_session.hpp"

namespace {

// Everything the program writes until it has been quiet for quietMs (or has ended).
std::string drain(int fd, int quietMs) {
    std::string bytes;
    bench::drain(fd, quietMs, [&bytes](std::string_view chunk) { bytes.append(chunk); });
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::pair<std::string, std::string>> steps;
    int quietMs = 300;
    std::string dumpPath;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--step" && i + 2 < argc) {
            steps.emplace_back(argv[i + 1], bench::unescape(argv[i + 2]));
            i += 2;
        } else if (arg == "--quiet" && i + 1 < argc) {
            quietMs = std::atoi(argv[++i]);
        } else if (arg == "--dump" && i + 1 < argc) {
            dumpPath = argv[++i];
        } else if (arg == "--") {
            ++i;
            break;
        } else {
            std::fprintf(
                stderr,
                "usage: screen_bytes [--quiet MS] [--dump FILE] [--step NAME SEQ]... -- PROGRAM\n");
            return 2;
        }
    }
    if (i >= argc) {
        std::fprintf(stderr, "screen_bytes: no program\n");
        return 2;
    }
    int master = -1;
    const pid_t pid = bench::startInPty(argv + i, master);
    if (pid < 0) {
        return 2;
    }
    std::string all = drain(master, quietMs);
    std::printf("first_screen %zu\n", all.size());
    for (const auto& [name, keys] : steps) {
        if (write(master, keys.data(), keys.size()) < 0) {
            std::perror("write");
        }
        const std::string bytes = drain(master, quietMs);
        std::printf("%s %zu\n", name.c_str(), bytes.size());
        all += bytes;
    }
    if (!dumpPath.empty()) {
        std::ofstream(dumpPath, std::ios::binary) << all;
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    return 0;
}
