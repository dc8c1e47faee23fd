// Counts the bytes a full-screen program writes for each step of a session in an 80x25
// pseudo-terminal: the first screen, then each key sent, until the program has been quiet
// for a while. Prints one "name bytes" line per step.
//
// usage: screen_bytes [--quiet MS] [--dump FILE] [--step NAME SEQ]... -- PROGRAM [ARGS...]
// SEQ is written with C escapes (\x1b[B for Down). --dump writes every byte received to FILE.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        if (c == 'x' && i + 2 < text.size() + 1) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else if (c == 'r') {
            out += '\r';
        } else if (c == 'n') {
            out += '\n';
        } else if (c == 'e') {
            out += '\x1b';
        } else {
            out += c;
        }
    }
    return out;
}

// Everything the program writes until it has been quiet for quietMs (or has ended).
std::string drain(int fd, int quietMs) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, quietMs) <= 0) {
            return bytes;
        }
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            return bytes;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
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
            steps.emplace_back(argv[i + 1], unescape(argv[i + 2]));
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
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        std::perror("forkpty");
        return 2;
    }
    if (pid == 0) {
        execvp(argv[i], argv + i);
        std::perror("exec");
        _exit(127);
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
