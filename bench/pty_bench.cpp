// Runs a full-screen program in a pseudo-terminal of 80x25 and measures what a user feels:
// the time until its first screen is complete, the page faults and heap allocations it took
// to get there, the bytes it sends for each key, and the processor time it uses while it
// waits (to the microsecond, from the scheduler's count).
//
// usage: pty_bench [--key SEQ]... [--quit SEQ] [--idle SECONDS] [--first-quiet MS]
//                  [--save FILE] [--allocations LIBRARY] -- PROGRAM [ARGS...]
// SEQ is written with C escapes (\x1b[B for Down). The first screen is complete once the
// program has been quiet for --first-quiet milliseconds (300); the wait after the keys lasts
// --idle seconds (1; 0: none). --save keeps the first screen's bytes in FILE. --allocations
// preloads the counting library (bench/alloc_count.cpp) into a dynamically linked program.
// Prints one "name value" line per figure, the last the program's peak memory.

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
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

// The minor and major page faults the process has taken (/proc/PID/stat), -1 where unknown.
long pageFaults(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const auto close = text.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    // After the name: state ppid pgrp session tty tpgid flags minflt cminflt majflt.
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    long minor = -1;
    long major = -1;
    for (int k = 3; k <= 12 && fields >> field; ++k) {
        if (k == 10) {
            minor = std::atol(field.c_str());
        } else if (k == 12) {
            major = std::atol(field.c_str());
        }
    }
    return minor < 0 || major < 0 ? -1 : minor + major;
}

// The counter the preloaded library adds to: a file of 8 bytes, shared with the program.
struct AllocationCounter {
    std::string path;
    const volatile std::uint64_t* count = nullptr;
};

AllocationCounter shareCounter(const std::string& library) {
    AllocationCounter counter;
    char name[] = "/tmp/pty_bench_allocations.XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0 || ftruncate(fd, sizeof(std::uint64_t)) != 0) {
        std::perror("pty_bench: the allocation counter");
        std::exit(2);
    }
    void* shared = mmap(nullptr, sizeof(std::uint64_t), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (shared == MAP_FAILED) {
        std::perror("pty_bench: mmap");
        std::exit(2);
    }
    counter.path = name;
    counter.count = static_cast<const volatile std::uint64_t*>(shared);
    setenv("BENCH_ALLOCATIONS", name, 1);
    setenv("LD_PRELOAD", library.c_str(), 1);
    return counter;
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> keys;
    std::string quit;
    std::string save;
    std::string allocations;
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
        } else if (arg == "--allocations" && i + 1 < argc) {
            allocations = argv[++i];
        } else if (arg == "--") {
            ++i;
            break;
        } else {
            std::fprintf(stderr,
                         "usage: pty_bench [--key SEQ]... [--quit SEQ] [--idle "
                         "S]\n\t[--first-quiet MS] [--save FILE] [--allocations LIBRARY] -- "
                         "PROGRAM\n");
            return 2;
        }
    }
    if (i >= argc) {
        std::fprintf(stderr, "pty_bench: no program\n");
        return 2;
    }

    AllocationCounter counter;
    if (!allocations.empty()) {
        counter = shareCounter(allocations);
    }
    int master = -1;
    const auto start = Clock::now();
    const pid_t pid = bench::startInPty(argv + i, master);
    unsetenv("LD_PRELOAD");
    if (pid < 0) {
        return 2;
    }

    Clock::time_point last = start;
    std::string frame;
    const std::size_t firstBytes = drain(master, firstQuietMs, last, &frame);
    if (!save.empty()) {
        std::ofstream(save, std::ios::binary) << frame;
    }
    std::printf("first_frame_ms %.3f\n", ms(last - start));
    std::printf("first_frame_bytes %zu\n", firstBytes);
    std::printf("first_frame_page_faults %ld\n", pageFaults(pid));
    if (counter.count != nullptr) {
        std::printf("first_frame_allocations %llu\n",
                    static_cast<unsigned long long>(*counter.count));
        unlink(counter.path.c_str());
    }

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
