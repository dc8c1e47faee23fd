// The program's entry point: the arguments are bytes, as the system gives them.

#include "platform/entry.hpp"

#include <string_view>
#include <vector>

#include "text/byte_scan.hpp"

// glibc keeps the processor's features, which it has read for its own string functions.
#if __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#endif

int main(int argc, char** argv) {
#if defined(CPU_FEATURE_ACTIVE)
    console::allowAvx2(CPU_FEATURE_ACTIVE(AVX2));
#else
    console::allowAvx2(console::compilerSaysAvx2());
#endif
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return programMain(arguments);
}
