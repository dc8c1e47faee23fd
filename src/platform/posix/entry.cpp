// The program's entry point: the arguments are bytes, as the system gives them.

#include "platform/entry.hpp"

#include <string_view>
#include <vector>

#include "text/byte_scan.hpp"

// glibc keeps the processor's features, which it has read for its own string functions. Its
// header (2.36) gives its inline functions the type _Bool, which Clang's C++ does not know.
#if __has_include(<sys/platform/x86.h>)
#if defined(__clang__)
#define _Bool bool  // NOLINT(bugprone-reserved-identifier,cppcoreguidelines-macro-usage)
#endif
#include <sys/platform/x86.h>
#if defined(__clang__)
#undef _Bool
#endif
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
