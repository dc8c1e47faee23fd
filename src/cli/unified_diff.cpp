/*
 * Turns two texts into the lines of a unified diff. The texts are cut into line views, a shortest
 * list of kept, removed and added lines is computed from them, and unifiedDiff walks that list,
 * grouping nearby changes into hunks. The edits hold indices into the two line lists, and the
 * views point into the caller's texts, so those must stay alive during the call; the result owns
 * its strings.
 */
#include "cli/unified_diff.hpp"

#include <algorithm>
#include <cstdint>

namespace cli {
namespace {

constexpr int kContext = 3;

// Each line with its line end, so that a changed line end is a changed line.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // The line feed belongs to the piece, so the pieces joined together give the text back; an
        // unended last line is the rest.
        const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

enum class Op : std::uint8_t { Keep, Remove, Add };
// Both indices are set for every edit. For an Add, "from" counts the old lines before it, and for
// a Remove, "to" counts the new ones; hunk headers rely on this.
struct Edit {
    Op op;
    int from;  // line index in "from" (Keep, Remove)
    int to;    // line index in "to" (Keep, Add)
};

// The shortest edit script from a to b.
std::vector<Edit> editScript(const std::vector<std::string_view>& a,
                             const std::vector<std::string_view>& b) {
    const int n = static_cast<int>(a.size());
    const int m = static_cast<int>(b.size());
    const int max = n + m;
    // Diagonal k is x - y. Neighbours from -(max + 1) to max + 1 are read, so with max = 3 the
    // places run from 0 to 8, which are the 2 * max + 3 entries of v.
    const auto at = [max](int k) { return static_cast<std::size_t>(k + max + 1); };
    std::vector<int> v(static_cast<std::size_t>(2 * max + 3), 0);
    std::vector<std::vector<int>> trace;
    for (int d = 0; d <= max; ++d) {
        // Saved before round d changes it, because the walk back needs the state the round started
        // from. Memory grows with the number of edits times the number of lines.
        trace.push_back(v);
        bool done = false;
        for (int k = -d; k <= d && !done; k += 2) {
            // v holds the furthest x reached on a diagonal. Coming from k + 1 adds a line and
            // keeps x; coming from k - 1 removes one and raises x. A tie goes to the removal.
            int x = (k == -d || (k != d && v[at(k - 1)] < v[at(k + 1)])) ? v[at(k + 1)]
                                                                         : v[at(k - 1)] + 1;
            int y = x - k;
            while (x < n && y < m &&
                   a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(y)]) {
                ++x;
                ++y;
            }
            v[at(k)] = x;
            done = x >= n && y >= m;
        }
        if (done) {
            break;
        }
    }
    std::vector<Edit> edits;
    int x = n;
    int y = m;
    // Walks back from the ends of both texts, one edit a round. The choice of previousK must
    // mirror the forward test exactly, or the path would leave the one recorded.
    for (int d = static_cast<int>(trace.size()) - 1; d >= 0; --d) {
        const std::vector<int>& before = trace[static_cast<std::size_t>(d)];
        const int k = x - y;
        const int previousK =
            (k == -d || (k != d && before[at(k - 1)] < before[at(k + 1)])) ? k + 1 : k - 1;
        const int previousX = before[at(previousK)];
        const int previousY = previousX - previousK;
        while (x > previousX && y > previousY) {
            --x;
            --y;
            edits.push_back({Op::Keep, x, y});
        }
        // Round 0 has no edit, just the common lines at the start; its previousY is -1, a place
        // outside the texts.
        if (d > 0) {
            if (x == previousX) {
                edits.push_back({Op::Add, x, y - 1});
            } else {
                edits.push_back({Op::Remove, x - 1, y});
            }
        }
        x = previousX;
        y = previousY;
    }
    std::reverse(edits.begin(), edits.end());
    return edits;
}

// The start counts from 0, the output from 1: (4, 3) gives "5,3", (4, 1) gives "5" and (0, 0)
// gives "0,0".
std::string range(int start, int count) {
    // A range of no lines names the line before it.
    const int first = count == 0 ? start : start + 1;
    return count == 1 ? std::to_string(first) : std::to_string(first) + "," + std::to_string(count);
}

// A line changed only from LF to CR LF shows as a "-" and a "+" line with the same text. Without a
// line feed, a trailing CR stays.
void addLine(std::vector<std::string>& out, char mark, std::string_view line) {
    const bool ended = line.ends_with('\n');
    if (ended) {
        line.remove_suffix(1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
    }
    out.push_back(mark + std::string(line));
    if (!ended) {
        out.emplace_back("\\ No newline at end of file");
    }
}

}  // namespace

std::vector<std::string> unifiedDiff(std::string_view from, std::string_view to,
                                     std::string_view fromName, std::string_view toName) {
    if (from == to) {
        return {};
    }
    const std::vector<std::string_view> a = splitLines(from);
    const std::vector<std::string_view> b = splitLines(to);
    const std::vector<Edit> edits = editScript(a, b);
    std::vector<std::string> out{"--- " + std::string(fromName), "+++ " + std::string(toName)};
    const auto size = static_cast<int>(edits.size());
    int i = 0;
    while (i < size) {
        while (i < size && edits[static_cast<std::size_t>(i)].op == Op::Keep) {
            ++i;
        }
        if (i == size) {
            break;
        }
        // A hunk: the changes from here, joined while fewer than 2 * kContext kept lines part
        // them, with kContext kept lines either side.
        const int begin = std::max(0, i - kContext);
        int end = i;
        int kept = 0;
        // Six kept lines between changes still join them; the seventh ends the hunk.
        while (end < size && kept <= 2 * kContext) {
            kept = edits[static_cast<std::size_t>(end)].op == Op::Keep ? kept + 1 : 0;
            ++end;
        }
        // Steps back to just past the last change, then allows up to three kept lines: a change at
        // 10 followed by seven kept lines has end = 18, which becomes 14.
        end = std::min(size, end - kept + std::min(kept, kContext));
        const Edit& first = edits[static_cast<std::size_t>(begin)];
        int fromCount = 0;
        int toCount = 0;
        // The body is gathered first because the header before it needs both counts.
        std::vector<std::string> body;
        for (int e = begin; e < end; ++e) {
            const Edit& edit = edits[static_cast<std::size_t>(e)];
            switch (edit.op) {
                case Op::Keep:
                    ++fromCount;
                    ++toCount;
                    addLine(body, ' ', a[static_cast<std::size_t>(edit.from)]);
                    break;
                case Op::Remove:
                    ++fromCount;
                    addLine(body, '-', a[static_cast<std::size_t>(edit.from)]);
                    break;
                case Op::Add:
                    ++toCount;
                    addLine(body, '+', b[static_cast<std::size_t>(edit.to)]);
                    break;
            }
        }
        out.push_back("@@ -" + range(first.from, fromCount) + " +" + range(first.to, toCount) +
                      " @@");
        out.insert(out.end(), body.begin(), body.end());
        i = end;
    }
    return out;
}

}  // namespace cli
