/*
 * Checks the lines cli::unifiedDiff hands to its callback. Fixed pairs of texts are compared with
 * the expected output line by line. Then 300 random pairs are checked by applying the hunks to the
 * first text, which must give the second, and by counting the changed lines against a longest
 * common subsequence worked out here separately. diffOf collects the output for both tests; an
 * empty result stands for equal texts.
 */
#include "cli/unified_diff.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> diffOf(std::string_view from, std::string_view to) {
    std::vector<std::string> out;
    cli::unifiedDiff(from, to, "from", "to",
                     [&out](std::string_view line) { out.emplace_back(line); });
    return out;
}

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
    // Three unchanged lines go around a change where the text has them. Changes at 2 and 18 leave
    // two hunks, 1 to 5 and 15 to 20; between changes at 3 and 9 lie five lines, fewer than the
    // six that two contexts take, so they share one hunk. A range of one line drops its count, as
    // in @@ -1 +1 @@.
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
        EXPECT_EQ(diffOf(c.from, c.to), want) << c.from;
    }
    EXPECT_TRUE(diffOf(lines(1, 5), lines(1, 5)).empty());
}

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

// lcs[i][j] is the length of the longest common subsequence of the first i lines of a and the
// first j of b; row and column 0 stay 0 for the empty prefix. The full table is affordable here,
// as the texts have at most 39 lines.
std::size_t commonLines(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::vector<std::size_t>> lcs(a.size() + 1,
                                              std::vector<std::size_t>(b.size() + 1, 0));
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            lcs[i][j] = a[i - 1] == b[j - 1] ? lcs[i - 1][j - 1] + 1
                                             : std::max(lcs[i - 1][j], lcs[i][j - 1]);
        }
    }
    return lcs[a.size()][b.size()];
}

// Random texts over a few distinct lines, so that many edit scripts of one length compete: the
// hunks, applied to the first text, give the second, with as few changed lines as the longest
// common subsequence allows.
TEST(UnifiedDiff, HunksRebuildTheSecondTextWithTheFewestChanges) {
    std::mt19937 random(1987);
    for (int round = 0; round < 300; ++round) {
        const auto text = [&random] {
            std::string out;
            const int count = static_cast<int>(random() % 40);
            for (int i = 0; i < count; ++i) {
                out += static_cast<char>('a' + random() % 4);
                // With an end on each line the "No newline" marker stays out of the diff; the loop
                // below would compare it with a line of the first text.
                out += '\n';
            }
            return out;
        };
        const std::string from = text();
        const std::string to = text();
        const std::vector<std::string> a = split(from);
        const std::vector<std::string> b = split(to);
        const std::vector<std::string> diff = diffOf(from, to);
        ASSERT_EQ(diff.empty(), from == to);
        std::vector<std::string> rebuilt;
        std::size_t next = 0;
        std::size_t changed = 0;
        for (std::size_t i = 2; i < diff.size(); ++i) {
            const std::string& line = diff[i];
            if (line.starts_with("@@ -")) {
                const std::size_t start = std::stoul(line.substr(4));
                // A range of no lines names the line before it.
                const std::size_t first =
                    line.find(",0 ") == std::string::npos || line.find(",0 ") > line.find(" +")
                        ? start - 1
                        : start;
                while (next < first) {
                    rebuilt.push_back(a[next++]);
                }
                continue;
            }
            const std::string body = line.substr(1);
            if (line[0] == '+') {
                rebuilt.push_back(body);
                ++changed;
                continue;
            }
            // ASSERT, so that a hunk with too many lines stops the test before a[next] is read
            // past the end.
            ASSERT_LT(next, a.size()) << from << "|" << to;
            ASSERT_EQ(a[next], body) << from << "|" << to;
            ++next;
            if (line[0] == ' ') {
                rebuilt.push_back(body);
            } else {
                ++changed;
            }
        }
        while (next < a.size()) {
            rebuilt.push_back(a[next++]);
        }
        EXPECT_EQ(rebuilt, b) << from << "|" << to;
        const std::size_t common = commonLines(a, b);
        // Lines outside the common ones are removed or added once each: 5 and 4 lines with 3 in
        // common make 2 + 1 = 3 changes.
        EXPECT_EQ(changed, a.size() + b.size() - 2 * common) << from << "|" << to;
    }
}

}  // namespace
