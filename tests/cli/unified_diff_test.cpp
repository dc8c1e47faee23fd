#include "cli/unified_diff.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string lines(int from, int to, const std::vector<std::pair<int, std::string>>& changed = {}) {
    std::string text;
    for (int n = from; n <= to; ++n) {
        std::string line = std::to_string(n);
        for (const auto& [at, replacement] : changed) {
            if (at == n) {
                line = replacement;
            }
        }
        text += line + "\r\n";
    }
    return text;
}

// Each case as diff -u shows it (the headers left out): hunks apart and joined, a file from
// nothing, a last line without a line end.
TEST(UnifiedDiff, ShowsWhatDiffUShows) {
    struct Case {
        std::string from;
        std::string to;
        std::vector<std::string> hunks;
    };
    const Case cases[] = {
        {lines(1, 20),
         lines(1, 20, {{2, "two"}, {18, "eighteen"}}),
         {"@@ -1,5 +1,5 @@", " 1", "-2", "+two", " 3", " 4", " 5", "@@ -15,6 +15,6 @@", " 15",
          " 16", " 17", "-18", "+eighteen", " 19", " 20"}},
        {lines(1, 10),
         lines(1, 10, {{3, "x"}, {9, "y"}}),
         {"@@ -1,10 +1,10 @@", " 1", " 2", "-3", "+x", " 4", " 5", " 6", " 7", " 8", "-9", "+y",
          " 10"}},
        {"a\nb", "a\nc\n", {"@@ -1,2 +1,2 @@", " a", "-b", "\\ No newline at end of file", "+c"}},
        {"", "a\r\n", {"@@ -0,0 +1 @@", "+a"}},
        {"a\r\n", "a\n", {"@@ -1 +1 @@", "-a", "+a"}},  // only the line end differs
    };
    for (const Case& c : cases) {
        std::vector<std::string> want{"--- from", "+++ to"};
        want.insert(want.end(), c.hunks.begin(), c.hunks.end());
        EXPECT_EQ(cli::unifiedDiff(c.from, c.to, "from", "to"), want) << c.from;
    }
    EXPECT_TRUE(cli::unifiedDiff(lines(1, 5), lines(1, 5), "from", "to").empty());
}

}  // namespace
