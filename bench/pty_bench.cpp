// Runs a full-screen program in a pseudo-terminal of 80x25 and measures what a user feels:
// the time until its first screen is complete, the bytes it sends for each key, and the
// processor time it uses while it waits (to the microsecond, from the scheduler's count).
//
// usage: pty_bench [--key SEQ]... [--quit SEQ] [--idle SECONDS] [--first-quiet MS]
//                  [--save FILE] -- PROGRAM [ARGS...]
// SEQ is written with C escapes (\x1b[B for Down). The first screen is complete once the
// program has been quiet for --first-quiet milliseconds (300); the wait after the keys lasts
// --idle seconds (1; 0: none). --save keeps the first screen's
// bytes in FILE. Prints one "name value" line per figure, the last the program's peak memory.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pty_session.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Reads until the program has been quiet for quietMs; returns the bytes and the time of the
// last byte, and adds the bytes to kept when given.
std::size_t drain(int fd, int quietMs, Clock::time_point& last, std::string* kept = nullptr) {
    std::size_t total = 0;
    bench::drain(fd, quietMs, [&](std::string_view chunk) {
        total += chunk.size();
        last = Clock::now();
        if (kept != nullptr) {
            kept->append(chunk);
        }
    });
    return total;
}

// The processor time the process's threads have had, in nanoseconds (the scheduler's own
// count, /proc/PID/task/*/schedstat); -1 when the system does not keep it.
double cpuNanoseconds(pid_t pid) {
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    double total = 0;
    bool found = false;
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream stat(task.path() / "schedstat");
        double ns = 0;
        if (stat >> ns) {
            total += ns;
            found = true;
        }
    }
    return found ? total : -1;
}

// The most memory the process has held (VmHWM), in KiB.
long peakKib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> keys;
    std::string quit;
    std::string save;
    double idle = 1.0;
    int firstQuietMs = 300;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--key" && i + 1 < argc) {
            keys.push_back(bench::unescape(argv[++i]));
        } else if (arg == "--quit" && i + 1 < argc) {
            quit = bench::unescape(argv[++i]);
        } else if (arg == "--idle" && i + 1 < argc) {
            idle = std::atof(argv[++i]);
        } else if (arg == "--first-quiet" && i + 1 < argc) {
            firstQuietMs = std::atoi(argv[++i]);
        } else if (arg == "--save" && i + 1 < argc) {
            save = argv[++i];
        } else if (arg == "--") {
            ++i;
            break;
        } else {
            std::fprintf(stderr,
                         "usage: pty_bench [--key SEQ]... [--quit SEQ] [--idle "
                         "S]\n\t[--first-quiet MS] [--save FILE] -- PROGRAM\n");
            return 2;
        }
    }
    if (i >= argc) {
        std::fprintf(stderr, "pty_bench: no program\n");
        return 2;
    }

    int master = -1;
    const auto start = Clock::now();
    const pid_t pid = bench::startInPty(argv + i, master);
    if (pid < 0) {
        return 2;
    }

    Clock::time_point last = start;
    std::string frame;
    const std::size_t firstBytes = drain(master, firstQuietMs, last, &frame);
    if (!save.empty()) {
        std::ofstream(save, std::ios::binary) << frame;
    }
    std::printf("first_frame_ms %.2f\n", ms(last - start));
    std::printf("first_frame_bytes %zu\n", firstBytes);

    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (write(master, keys[k].data(), keys[k].size()) < 0) {
            std::perror("write");
        }
        const auto sent = Clock::now();
        last = sent;
        const std::size_t bytes = drain(master, 200, last);
        std::printf("key%zu_bytes %zu\n", k + 1, bytes);
        std::printf("key%zu_ms %.2f\n", k + 1, ms(last - sent));
    }

    if (idle > 0) {
        const double before = cpuNanoseconds(pid);
        const auto waitStart = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(idle));
        const double after = cpuNanoseconds(pid);
        const double waited = std::chrono::duration<double>(Clock::now() - waitStart).count();
        if (before < 0 || after < 0) {
            std::printf("idle_cpu_us_per_s unknown\n");
        } else {
            std::printf("idle_cpu_us_per_s %.3f\n", (after - before) / 1000.0 / waited);
        }
    }

    const long peak = peakKib(pid);
    if (!quit.empty()) {
        if (write(master, quit.data(), quit.size()) < 0) {
            std::perror("write");
        }
        drain(master, 300, last);
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    std::printf("peak_memory_kib %ld\n", peak);
    return 0;
}
