// The diff's memory grows with the lines of its texts, not with their product: pairs that
// needed gigabytes run here under an address-space limit of a few hundred megabytes.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "cli/unified_diff.hpp"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

std::string numbered(const std::string& prefix, const std::vector<int>& numbers) {
    std::string text;
    for (int n : numbers) {
        text += prefix + std::to_string(n) + "\r\n";
    }
    return text;
}

std::vector<int> count(int lines) {
    std::vector<int> out(static_cast<std::size_t>(lines));
    for (int i = 0; i < lines; ++i) {
        out[static_cast<std::size_t>(i)] = i;
    }
    return out;
}

// Runs the diff of each pair in a child whose address space is limited; the child's status
// says whether every diff finished and gave lines.
TEST(UnifiedDiffMemory, QuadraticPairsFitUnderALimit) {
    if (kSanitized) {
        GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
    }
    std::vector<int> shuffled = count(20000);
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    struct Pair {
        std::string from;
        std::string to;
    };
    const std::vector<Pair> pairs{
        {numbered("a", count(12000)), numbered("b", count(12000))},    // nothing in common
        {numbered("a", count(400000)), numbered("b", count(400000))},  // the same, bigger
        {numbered("x", count(20000)), numbered("x", shuffled)},        // every line, reordered
        {numbered("x", count(200000)),
         numbered("x", count(100000)) + numbered("y", count(2000)) + numbered("x", count(200000))},
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{512UL << 20, 512UL << 20};
        if (setrlimit(RLIMIT_AS, &limit) != 0) {
            _exit(3);
        }
        for (const Pair& pair : pairs) {
            std::size_t lines = 0;
            const bool differs = cli::unifiedDiff(pair.from, pair.to, "from", "to",
                                                  [&lines](std::string_view) { ++lines; });
            if (!differs || lines < 3) {
                _exit(4);
            }
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the diff was ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
