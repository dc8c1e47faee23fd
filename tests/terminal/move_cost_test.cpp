/*
 * Checks the choice of the shortest cursor move against a brute-force model, with the terminals'
 * strings held in a table here. capsOf() turns a table row into TerminalCaps, moveCapsOf() hands
 * its move strings to MoveCosts, and reference() joins the same strings, filled in by plain
 * expand(), into candidate moves and keeps the shortest. expectShortestMoves() compares the two
 * over a grid of starts and targets. CapString is compared with expand() separately, so that a
 * wrong expansion shows up apart from a wrong choice.
 */
#include "terminal/move_cost.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "terminal/renderer.hpp"

namespace {

using terminal::CapString;
using terminal::expand;
using terminal::Move;
using terminal::MoveCaps;
using terminal::MoveCosts;
using terminal::TerminalCaps;

// The moves (and ech) of entries of the terminfo database with every kind of move string:
// ECMA-48 ones, parameters as bytes (vt52, adm3a), columns first (hp2621), no relative moves
// of n (vt52); as ncurses 6.4's database gives them, padding taken off.
struct Entry {
    const char* term;
    // An empty string stands for a capability the terminal lacks, such as hpa and vpa of vt100.
    // Position alone ties a string to its field, so a capability added here needs its pointer at
    // the same index in capsOf().
    std::array<const char*, 14> caps;  // MoveCaps' strings in their order, then ech
};
const Entry kEntries[] = {
    {"xterm-256color",
     {"\x1b[%i%p1%d;%p2%dH", "\x1b[H", "\r", "\x1b[%i%p1%dG", "\x1b[%i%p1%dd", "\x1b[C", "\b",
      "\x1b[A", "\n", "\x1b[%p1%dC", "\x1b[%p1%dD", "\x1b[%p1%dA", "\x1b[%p1%dB", "\x1b[%p1%dX"}},
    {"xterm",
     {"\x1b[%i%p1%d;%p2%dH", "\x1b[H", "\r", "\x1b[%i%p1%dG", "\x1b[%i%p1%dd", "\x1b[C", "\b",
      "\x1b[A", "\n", "\x1b[%p1%dC", "\x1b[%p1%dD", "\x1b[%p1%dA", "\x1b[%p1%dB", "\x1b[%p1%dX"}},
    {"vt100",
     {"\x1b[%i%p1%d;%p2%dH", "\x1b[H", "\r", "", "", "\x1b[C", "\b", "\x1b[A", "\n", "\x1b[%p1%dC",
      "\x1b[%p1%dD", "\x1b[%p1%dA", "\x1b[%p1%dB", ""}},
    {"vt220",
     {"\x1b[%i%p1%d;%p2%dH", "\x1b[H", "\r", "", "", "\x1b[C", "\b", "\x1b[A", "\n", "\x1b[%p1%dC",
      "\x1b[%p1%dD", "\x1b[%p1%dA", "\x1b[%p1%dB", "\x1b[%p1%dX"}},
    {"linux",
     {"\x1b[%i%p1%d;%p2%dH", "\x1b[H", "\r", "\x1b[%i%p1%dG", "\x1b[%i%p1%dd", "\x1b[C", "\b",
      "\x1b[A", "\n", "\x1b[%p1%dC", "\x1b[%p1%dD", "\x1b[%p1%dA", "\x1b[%p1%dB", "\x1b[%p1%dX"}},
    {"ansi",
     {"\x1b[%i%p1%d;%p2%dH", "\x1b[H", "\r", "\x1b[%i%p1%dG", "\x1b[%i%p1%dd", "\x1b[C", "\x1b[D",
      "\x1b[A", "\x1b[B", "\x1b[%p1%dC", "\x1b[%p1%dD", "\x1b[%p1%dA", "\x1b[%p1%dB",
      "\x1b[%p1%dX"}},
    {"scoansi",
     {"\x1b[%i%p1%d;%p2%dH", "\x1b[H", "", "", "", "\x1b[C", "\b", "\x1b[A", "\x1b[B",
      "\x1b[%p1%dC", "\x1b[%p1%dD", "\x1b[%p1%dA", "\x1b[%p1%dB", ""}},
    {"screen",
     {"\x1b[%i%p1%d;%p2%dH", "\x1b[H", "\r", "\x1b[%i%p1%dG", "\x1b[%i%p1%dd", "\x1b[C", "\b",
      "\x1bM", "\n", "\x1b[%p1%dC", "\x1b[%p1%dD", "\x1b[%p1%dA", "\x1b[%p1%dB", ""}},
    {"vt52",
     {"\x1bY%p1%' '%+%c%p2%' '%+%c", "\x1bH", "\r", "", "", "\033C", "\033D", "\033A", "\033B", "",
      "", "", "", ""}},
    {"adm3a",
     {"\x1b=%p1%' '%+%c%p2%' '%+%c", "\x1e", "\r", "", "", "\f", "\b", "\v", "\n", "", "", "", "",
      ""}},
    {"hp2621",
     {"\x1b&a%p2%dc%p1%dY", "", "\r", "\x1b&a%p1%dC", "\x1b&a%p1%dY", "\033C", "\b", "\033A", "\n",
      "", "", "", "", ""}},
    {"wy50",
     {"\x1b=%p1%' '%+%c%p2%' '%+%c", "\x1e", "\r", "", "", "\f", "\b", "\v", "\n", "", "", "", "",
      ""}},
    {"cons25",
     {"\x1b[%i%p1%d;%p2%dH", "\x1b[H", "\r", "\x1b[%i%p1%d`", "\x1b[%i%p1%dd", "\x1b[C", "\b",
      "\x1b[A", "\x1b[B", "\x1b[%p1%dC", "\x1b[%p1%dD", "\x1b[%p1%dA", "\x1b[%p1%dB",
      "\x1b[%p1%dX"}},
    {"putty",
     {"\x1b[%i%p1%d;%p2%dH", "\x1b[H", "\r", "\x1b[%i%p1%dG", "\x1b[%i%p1%dd", "\x1b[C", "\b",
      "\x1bM", "\033D", "\x1b[%p1%dC", "\x1b[%p1%dD", "\x1b[%p1%dA", "\x1b[%p1%dB", "\x1b[%p1%dX"}},
};

MoveCaps moveCapsOf(const TerminalCaps& caps) {
    // Fills MoveCaps by position. The strings all have one type in TerminalCaps, so two of them
    // swapped would still compile and, say, move up where down was meant. ech is left out, being
    // no move.
    return MoveCaps{caps.cup,  caps.home, caps.cr,  caps.hpa, caps.vpa, caps.cuf1, caps.cub1,
                    caps.cuu1, caps.cud1, caps.cuf, caps.cub, caps.cuu, caps.cud};
}

TerminalCaps capsOf(const Entry& entry) {
    TerminalCaps caps;
    std::string* const fields[] = {&caps.cup,  &caps.home, &caps.cr,   &caps.hpa,  &caps.vpa,
                                   &caps.cuf1, &caps.cub1, &caps.cuu1, &caps.cud1, &caps.cuf,
                                   &caps.cub,  &caps.cuu,  &caps.cud,  &caps.ech};
    // Empty strings are assigned too: TerminalCaps starts with strings of its own, and a
    // capability the entry lacks must not keep its built-in value. The index runs over entry.caps,
    // so fields needs at least as many pointers.
    for (std::size_t i = 0; i < entry.caps.size(); ++i) {
        *fields[i] = entry.caps[i];
    }
    return caps;
}

TEST(CapString, CountsAndExpandsAsLibtinfoDoes) {
    std::vector<std::string> strings = {
        "\x1b[%i%p1%02d;%p2%03dH",                    // widths
        "\x1b[%p2%d;%p1%dR%%",                        // the second first, a literal %
        "%p1%d%i%p1%d",                               // %i raises what is pushed after it
        "\x1b=%p1%c",                                 // a byte, 0 sent as 0x80
        "\x1b[%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m",  // a condition: left to expand()
        "\x1bY%p1%' '%+%c%p2%' '%+%c",                // arithmetic: left to expand()
    };
    for (const Entry& entry : kEntries) {
        const TerminalCaps caps = capsOf(entry);
        for (const std::string* cap : {&caps.cup, &caps.hpa, &caps.vpa, &caps.cuf, &caps.cub,
                                       &caps.cuu, &caps.cud, &caps.ech}) {
            strings.push_back(*cap);
        }
    }
    // Entries that lack a capability put empty strings in the list as well. For those present()
    // must answer false, while length() and expand() must still agree with the plain expansion.
    for (const std::string& text : strings) {
        SCOPED_TRACE(testing::PrintToString(text));
        const CapString cap(text);
        EXPECT_EQ(cap.present(), !text.empty());
        for (int p1 = 0; p1 <= 120; ++p1) {
            // These values lie on both sides of a gained digit, with and without %i. In
            // "\x1b[%i%p1%d;%p2%dH", p1 = 8 and p2 = 9 give "\x1b[9;10H", 7 bytes, where p2 = 8
            // gives 6; a count that forgot %i would be one short at 9 and at 99.
            for (int p2 : {0, 1, 8, 9, 10, 79, 98, 99, 100, 120}) {
                const std::string want = expand(text, p1, p2);
                ASSERT_EQ(cap.length(p1, p2), want.size()) << p1 << ", " << p2;
                ASSERT_EQ(cap.expand(p1, p2), want) << p1 << ", " << p2;
            }
        }
    }
}

// Every way the renderer may move, by expand(): the shortest must be among them.
struct Reference {
    std::size_t length = 0;
    std::vector<std::string> shortest;
};

// Gives the shorter of two ways to go n steps in one direction, n being at least 1: the string
// that takes a count, or the single step repeated up to 4 times. An empty result means there is no
// such way.
std::string stepsOf(const std::string& one, const std::string& many, int n) {
    std::vector<std::string> ways;
    if (!many.empty()) {
        ways.push_back(expand(many, n));
    }
    if (!one.empty() && n <= 4) {
        std::string repeated;
        for (int i = 0; i < n; ++i) {
            repeated += one;
        }
        ways.push_back(repeated);
    }
    if (ways.empty()) {
        return {};
    }
    // min_element keeps the first of equals, so the counted form wins a tie. For n = 4, "\x1b[4B"
    // and four "\n" both take 4 bytes, and only the former is offered: MoveCosts must settle the
    // tie the same way to pass.
    return *std::min_element(ways.begin(), ways.end(),
                             [](const auto& a, const auto& b) { return a.size() < b.size(); });
}

// Rows and columns count from 1 but the capabilities take them from 0, hence each - 1. An unknown
// start (fromRow 0) leaves only home or cup. cup is used without a test for an empty string, so it
// has to be present: an empty one would win as a move of 0 bytes.
Reference reference(const TerminalCaps& caps, int fromRow, int fromCol, int row, int col) {
    std::vector<std::string> ways{row == 1 && col == 1 && !caps.home.empty()
                                      ? caps.home
                                      : expand(caps.cup, row - 1, col - 1)};
    if (fromRow != 0) {
        std::vector<std::string> vertical;
        if (row == fromRow) {
            vertical.emplace_back();
        } else {
            const int n = row - fromRow;
            vertical.push_back(n > 0 ? stepsOf(caps.cud1, caps.cud, n)
                                     : stepsOf(caps.cuu1, caps.cuu, -n));
            vertical.push_back(expand(caps.vpa, row - 1));
        }
        std::vector<std::string> horizontal;
        if (col == fromCol) {
            horizontal.emplace_back();
        } else {
            const int n = col - fromCol;
            horizontal.push_back(n > 0 ? stepsOf(caps.cuf1, caps.cuf, n)
                                       : stepsOf(caps.cub1, caps.cub, -n));
            horizontal.push_back(expand(caps.hpa, col - 1));
            // A carriage return leaves col - 1 steps to the right, and without a way to make them
            // it serves for column 1 only. On xterm, from column 10 to 20 in one row, this way is
            // "\r\x1b[19C" with 6 bytes and loses to "\x1b[10C" and "\x1b[20G" with 5 each.
            const std::string right = col == 1 ? "" : stepsOf(caps.cuf1, caps.cuf, col - 1);
            if (!caps.cr.empty() && (col == 1 || !right.empty())) {
                horizontal.push_back(caps.cr + right);
            }
        }
        for (const auto& v : vertical) {
            for (const auto& h : horizontal) {
                // An empty half is right when its axis stays put, but means a missing capability
                // when the axis must change. Joined in, it would pass for a very short move that
                // ends in the wrong place.
                if ((v.empty() && row != fromRow) || (h.empty() && col != fromCol)) {
                    continue;  // the terminal has no such way
                }
                ways.push_back(v + h);
            }
        }
    }
    Reference found{std::string::npos, {}};
    for (const auto& way : ways) {
        if (way.size() < found.length) {
            found = Reference{way.size(), {}};
        }
        if (way.size() == found.length) {
            found.shortest.push_back(way);
        }
    }
    return found;
}

void expectShortestMoves(const TerminalCaps& caps, const std::string& name) {
    const MoveCosts moves(moveCapsOf(caps));
    // Around the steps where a parameter gains a digit, and the edges; row 0 is a cursor
    // whose place is not known.
    const int rows[] = {0, 1, 2, 5, 9, 10, 11, 25};
    const int cols[] = {1, 2, 5, 6, 9, 10, 11, 79, 80};
    for (int fromRow : rows) {
        for (int fromCol : cols) {
            for (int row : rows) {
                for (int col : cols) {
                    // Row 0 serves as a start only, and with a single fromCol, since an unknown
                    // place has no column. That makes 64 starts and 63 targets, or 3969 moves for
                    // a terminal once the 63 that go nowhere are left out.
                    if ((fromRow == row && fromCol == col) || row == 0 ||
                        (fromRow == 0 && fromCol != 1)) {
                        continue;
                    }
                    const int c0 = fromRow == 0 ? 0 : fromCol;
                    const Move move = moves.shortest(fromRow, c0, row, col);
                    const std::string bytes = moves.bytes(move);
                    const Reference want = reference(caps, fromRow, c0, row, col);
                    ASSERT_EQ(move.length, bytes.size()) << name;
                    ASSERT_EQ(move.length, want.length)
                        << name << " from " << fromRow << "," << c0 << " to " << row << "," << col
                        << ": " << testing::PrintToString(bytes);
                    ASSERT_NE(std::find(want.shortest.begin(), want.shortest.end(), bytes),
                              want.shortest.end())
                        << name << ": " << testing::PrintToString(bytes);
                }
            }
        }
    }
}

TEST(MoveCosts, TheShortestWayOfEveryTerminal) {
    for (const Entry& entry : kEntries) {
        expectShortestMoves(capsOf(entry), entry.term);
    }
    expectShortestMoves(TerminalCaps{}, "built-in");
}

TEST(MoveCosts, AWayTheTerminalLacksIsNeverTaken) {
    // A carriage return but no step right and no hpa: a column other than the first is
    // reached by cup, never by the carriage return alone.
    TerminalCaps caps;
    caps.cuf1.clear();
    caps.cuf.clear();
    caps.hpa.clear();
    caps.vpa.clear();
    expectShortestMoves(caps, "no steps right");
    const MoveCosts moves(moveCapsOf(caps));
    EXPECT_EQ(moves.bytes(moves.shortest(5, 10, 5, 1)), "\r");
    EXPECT_EQ(moves.bytes(moves.shortest(5, 10, 5, 20)), "\x1b[5;20H");
    // Here the empty string says that no way exists, whereas for the move to the cursor's own
    // place, just below, it is the complete answer.
    EXPECT_EQ(moves.steps(MoveCosts::Direction::Right, 3), "");
    EXPECT_EQ(moves.bytes(moves.shortest(5, 10, 5, 10)), "") << "no move at all";
}

}  // namespace
