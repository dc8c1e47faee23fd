#include "cli/unified_diff.hpp"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cli {
namespace {

constexpr std::size_t kContext = 3;

// One text's lines, each with its line end (so that a changed line end is a changed line), its
// hash, and whether the diff takes it as changed.
struct Text {
    std::vector<std::string_view> lines;
    std::vector<std::uint64_t> hashes;
    std::vector<bool> changed;
};

Text splitLines(std::string_view text) {
    Text out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
        out.lines.push_back(text.substr(0, length));
        out.hashes.push_back(std::hash<std::string_view>{}(out.lines.back()));
        text.remove_prefix(length);
    }
    out.changed.assign(out.lines.size(), false);
    return out;
}

// The lines of "text" that may occur in "other" (by hash), as indexes; the others are changed
// whatever the edit script, so they are marked so and left out of it. This keeps the search's
// time bounded for texts with few lines in common.
std::vector<std::int32_t> linesWithAMatch(Text& text, const Text& other) {
    std::vector<std::uint64_t> sorted = other.hashes;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::int32_t> kept;
    const bool indexable = text.lines.size() <= INT32_MAX;
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        if (indexable && std::binary_search(sorted.begin(), sorted.end(), text.hashes[i])) {
            kept.push_back(static_cast<std::int32_t>(i));
        } else {
            text.changed[i] = true;
        }
    }
    return kept;
}

// Myers' search for the shortest edit script between the lines of a and b that may match,
// marking the lines outside it as changed.
class EditSearch {
  public:
    EditSearch(Text& a, Text& b)
        : a_(a), b_(b), xs_(linesWithAMatch(a, b)), ys_(linesWithAMatch(b, a)) {
        const auto n = static_cast<std::int64_t>(xs_.size());
        const auto m = static_cast<std::int64_t>(ys_.size());
        offset_ = m + 1;
        forward_.assign(static_cast<std::size_t>(n + m + 3), 0);
        backward_.assign(forward_.size(), 0);
        // Past about twice the square root of the diagonals, a part is split where the search
        // has got furthest rather than where the paths meet: the script stays right, and is
        // then not always the shortest.
        tooExpensive_ = 1;
        for (auto diagonals = static_cast<std::uint64_t>(n + m + 3); diagonals != 0;
             diagonals >>= 2) {
            tooExpensive_ <<= 1;
        }
        tooExpensive_ = std::max<std::int64_t>(4096, tooExpensive_);
    }

    void run() {
        // Parts still to compare, kept on a stack of their own rather than by recursion.
        std::vector<Part> parts{
            {0, static_cast<std::int64_t>(xs_.size()), 0, static_cast<std::int64_t>(ys_.size())}};
        while (!parts.empty()) {
            Part p = parts.back();
            parts.pop_back();
            while (p.xoff < p.xlim && p.yoff < p.ylim && same(p.xoff, p.yoff)) {
                ++p.xoff;
                ++p.yoff;
            }
            while (p.xlim > p.xoff && p.ylim > p.yoff && same(p.xlim - 1, p.ylim - 1)) {
                --p.xlim;
                --p.ylim;
            }
            if (p.xoff == p.xlim || p.yoff == p.ylim) {
                markChanged(p);
                continue;
            }
            const auto [xmid, ymid] = split(p);
            if ((xmid == p.xoff && ymid == p.yoff) || (xmid == p.xlim && ymid == p.ylim)) {
                markChanged(p);  // no split that makes progress: the part is changed whole
                continue;
            }
            parts.push_back({p.xoff, xmid, p.yoff, ymid});
            parts.push_back({xmid, p.xlim, ymid, p.ylim});
        }
    }

  private:
    struct Part {
        std::int64_t xoff;
        std::int64_t xlim;
        std::int64_t yoff;
        std::int64_t ylim;
    };

    bool same(std::int64_t x, std::int64_t y) const {
        const auto i = static_cast<std::size_t>(xs_[static_cast<std::size_t>(x)]);
        const auto j = static_cast<std::size_t>(ys_[static_cast<std::size_t>(y)]);
        return a_.hashes[i] == b_.hashes[j] && a_.lines[i] == b_.lines[j];
    }

    void markChanged(const Part& p) {
        for (std::int64_t x = p.xoff; x < p.xlim; ++x) {
            a_.changed[static_cast<std::size_t>(xs_[static_cast<std::size_t>(x)])] = true;
        }
        for (std::int64_t y = p.yoff; y < p.ylim; ++y) {
            b_.changed[static_cast<std::size_t>(ys_[static_cast<std::size_t>(y)])] = true;
        }
    }

    std::int64_t& fd(std::int64_t k) { return forward_[static_cast<std::size_t>(k + offset_)]; }
    std::int64_t& bd(std::int64_t k) { return backward_[static_cast<std::size_t>(k + offset_)]; }

    // Where the forward and the backward searches of one part meet (diagonal k = x - y): the
    // point splits the part into two with shorter scripts.
    std::pair<std::int64_t, std::int64_t> split(const Part& p) {
        const std::int64_t dmin = p.xoff - p.ylim;
        const std::int64_t dmax = p.xlim - p.yoff;
        const std::int64_t fmid = p.xoff - p.yoff;
        const std::int64_t bmid = p.xlim - p.ylim;
        std::int64_t fmin = fmid;
        std::int64_t fmax = fmid;
        std::int64_t bmin = bmid;
        std::int64_t bmax = bmid;
        const bool odd = ((fmid - bmid) & 1) != 0;
        fd(fmid) = p.xoff;
        bd(bmid) = p.xlim;
        for (std::int64_t cost = 1;; ++cost) {
            if (fmin > dmin) {
                fd(--fmin - 1) = -1;
            } else {
                ++fmin;
            }
            if (fmax < dmax) {
                fd(++fmax + 1) = -1;
            } else {
                --fmax;
            }
            for (std::int64_t d = fmax; d >= fmin; d -= 2) {
                const std::int64_t low = fd(d - 1);
                const std::int64_t high = fd(d + 1);
                std::int64_t x = low >= high ? low + 1 : high;
                std::int64_t y = x - d;
                while (x < p.xlim && y < p.ylim && same(x, y)) {
                    ++x;
                    ++y;
                }
                fd(d) = x;
                if (odd && bmin <= d && d <= bmax && bd(d) <= x) {
                    return {x, y};
                }
            }
            if (bmin > dmin) {
                bd(--bmin - 1) = INT64_MAX;
            } else {
                ++bmin;
            }
            if (bmax < dmax) {
                bd(++bmax + 1) = INT64_MAX;
            } else {
                --bmax;
            }
            for (std::int64_t d = bmax; d >= bmin; d -= 2) {
                const std::int64_t low = bd(d - 1);
                const std::int64_t high = bd(d + 1);
                std::int64_t x = low < high ? low : high - 1;
                std::int64_t y = x - d;
                while (p.xoff < x && p.yoff < y && same(x - 1, y - 1)) {
                    --x;
                    --y;
                }
                bd(d) = x;
                if (!odd && fmin <= d && d <= fmax && x <= fd(d)) {
                    return {x, y};
                }
            }
            if (cost >= tooExpensive_) {
                return furthest(p, fmin, fmax, bmin, bmax);
            }
        }
    }

    // The point either search has got furthest from its own corner.
    std::pair<std::int64_t, std::int64_t> furthest(const Part& p, std::int64_t fmin,
                                                   std::int64_t fmax, std::int64_t bmin,
                                                   std::int64_t bmax) {
        std::int64_t forwardBest = -1;
        std::int64_t forwardX = p.xoff;
        for (std::int64_t d = fmax; d >= fmin; d -= 2) {
            std::int64_t x = std::min(fd(d), p.xlim);
            std::int64_t y = x - d;
            if (p.ylim < y) {
                x = p.ylim + d;
                y = p.ylim;
            }
            if (forwardBest < x + y) {
                forwardBest = x + y;
                forwardX = x;
            }
        }
        std::int64_t backwardBest = INT64_MAX;
        std::int64_t backwardX = p.xlim;
        for (std::int64_t d = bmax; d >= bmin; d -= 2) {
            std::int64_t x = std::max(p.xoff, bd(d));
            std::int64_t y = x - d;
            if (y < p.yoff) {
                x = p.yoff + d;
                y = p.yoff;
            }
            if (x + y < backwardBest) {
                backwardBest = x + y;
                backwardX = x;
            }
        }
        if ((p.xlim + p.ylim) - backwardBest < forwardBest - (p.xoff + p.yoff)) {
            return {forwardX, forwardBest - forwardX};
        }
        return {backwardX, backwardBest - backwardX};
    }

    Text& a_;
    Text& b_;
    std::vector<std::int32_t> xs_;
    std::vector<std::int32_t> ys_;
    std::vector<std::int64_t> forward_;
    std::vector<std::int64_t> backward_;
    std::int64_t offset_ = 0;
    std::int64_t tooExpensive_ = 0;
};

std::string range(std::size_t start, std::size_t count) {
    // A range of no lines names the line before it.
    const std::size_t first = count == 0 ? start : start + 1;
    return count == 1 ? std::to_string(first) : std::to_string(first) + "," + std::to_string(count);
}

void emit(const std::function<void(std::string_view)>& out, char mark, std::string_view line) {
    const bool ended = line.ends_with('\n');
    if (ended) {
        line.remove_suffix(1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
    }
    std::string marked(1, mark);
    marked += line;
    out(marked);
    if (!ended) {
        out("\\ No newline at end of file");
    }
}

// A change: removed lines of a from x on and added lines of b from y on, with the kept lines
// after it up to the next change.
struct Change {
    std::size_t x = 0;
    std::size_t y = 0;
    std::size_t removed = 0;
    std::size_t added = 0;
    std::size_t keptAfter = 0;
};

// The change at or after (x, y), where the lines before it are kept in both texts.
bool nextChange(const Text& a, const Text& b, std::size_t x, std::size_t y, Change& change) {
    const std::size_t n = a.lines.size();
    const std::size_t m = b.lines.size();
    while (x < n && y < m && !a.changed[x] && !b.changed[y]) {
        ++x;
        ++y;
    }
    if (x == n && y == m) {
        return false;
    }
    change = {x, y, 0, 0, 0};
    while (x < n && a.changed[x]) {
        ++x;
        ++change.removed;
    }
    while (y < m && b.changed[y]) {
        ++y;
        ++change.added;
    }
    if (change.removed == 0 && change.added == 0) {
        // Kept lines left in one text only cannot be: take the rest as changed.
        change.removed = n - x;
        change.added = m - y;
        return true;
    }
    while (x < n && y < m && !a.changed[x] && !b.changed[y]) {
        ++x;
        ++y;
        ++change.keptAfter;
    }
    return true;
}

}  // namespace

bool unifiedDiff(std::string_view from, std::string_view to, std::string_view fromName,
                 std::string_view toName, const std::function<void(std::string_view)>& line) {
    if (from == to) {
        return false;
    }
    Text a = splitLines(from);
    Text b = splitLines(to);
    EditSearch(a, b).run();
    line("--- " + std::string(fromName));
    line("+++ " + std::string(toName));
    Change change;
    bool more = nextChange(a, b, 0, 0, change);
    while (more) {
        // A hunk: changes joined while at most 2 * kContext kept lines part them, with
        // kContext kept lines either side.
        const std::size_t lead = std::min(kContext, change.x);
        const std::size_t x0 = change.x - lead;
        const std::size_t y0 = change.y - lead;
        std::vector<Change> joined{change};
        for (;;) {
            const Change& last = joined.back();
            const std::size_t x = last.x + last.removed + last.keptAfter;
            const std::size_t y = last.y + last.added + last.keptAfter;
            Change next;
            more = nextChange(a, b, x, y, next);
            if (!more || last.keptAfter > 2 * kContext) {
                change = next;
                break;
            }
            joined.push_back(next);
        }
        const Change& last = joined.back();
        const std::size_t trail = std::min(kContext, last.keptAfter);
        const std::size_t x1 = last.x + last.removed + trail;
        const std::size_t y1 = last.y + last.added + trail;
        line("@@ -" + range(x0, x1 - x0) + " +" + range(y0, y1 - y0) + " @@");
        std::size_t x = x0;
        for (const Change& c : joined) {
            for (; x < c.x; ++x) {
                emit(line, ' ', a.lines[x]);
            }
            for (std::size_t i = 0; i < c.removed; ++i) {
                emit(line, '-', a.lines[c.x + i]);
            }
            for (std::size_t i = 0; i < c.added; ++i) {
                emit(line, '+', b.lines[c.y + i]);
            }
            x = c.x + c.removed;
        }
        for (; x < x1; ++x) {
            emit(line, ' ', a.lines[x]);
        }
    }
    return true;
}

}  // namespace cli
