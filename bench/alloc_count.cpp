// Counts a dynamically linked program's heap allocations, preloaded into it by pty_bench
// (LD_PRELOAD): malloc, calloc, realloc and the aligned forms pass on to the C library's own
// and add one to a counter in the file $BENCH_ALLOCATIONS (8 bytes, shared with pty_bench,
// which reads it when the first screen is complete). C++'s operator new allocates through
// malloc, so the program's own allocations count too.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The C library's own allocator, under the names glibc exports it by for this use.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* old, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {

std::atomic<std::uint64_t>* counter = nullptr;
bool tried = false;

void count() {
    if (!tried) {
        tried = true;  // getenv, open and mmap allocate nothing
        if (const char* path = std::getenv("BENCH_ALLOCATIONS")) {
            const int fd = ::open(path, O_RDWR | O_CLOEXEC);
            if (fd >= 0) {
                void* shared = ::mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE,
                                      MAP_SHARED, fd, 0);
                ::close(fd);
                if (shared != MAP_FAILED) {
                    counter = static_cast<std::atomic<std::uint64_t>*>(shared);
                }
            }
        }
    }
    if (counter != nullptr) {
        counter->fetch_add(1, std::memory_order_relaxed);
    }
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
    count();
    return __libc_malloc(size);
}

void* calloc(std::size_t n, std::size_t size) {
    count();
    return __libc_calloc(n, size);
}

void* realloc(void* old, std::size_t size) {
    count();
    return __libc_realloc(old, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
    count();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    count();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) {
        return ENOMEM;
    }
    *out = p;
    return 0;
}

}  // extern "C"
