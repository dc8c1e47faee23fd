/*
 * Tests the move choice of platform::posix with the terminal entries installed on the machine.
 * capsOf() reads an entry through readTerminfo(), MoveCosts picks a move from its strings, and
 * reference() works out how short a move can be and which byte strings are that short.
 * expectShortestMoves() accepts any result from that set rather than one fixed string, since
 * different ways can tie. The outcome depends on the database as well as on the code: an entry
 * that cannot be read fails the test.
 */
#include "terminal/move_cost.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/posix/terminfo.hpp"
#include "terminal/renderer.hpp"

namespace {

using platform::posix::CapString;
using platform::posix::expand;
using platform::posix::Move;
using platform::posix::MoveCaps;
using platform::posix::MoveCosts;
using platform::posix::TerminalCaps;

// Entries of the system's terminfo database with every kind of move string: ECMA-48 ones,
// parameters as bytes (vt52, adm3a), columns first (hp2621), no relative moves of n (vt52).
constexpr const char* kEntries[] = {"xterm-256color", "xterm",   "vt100",  "vt220", "linux",
                                    "ansi",           "scoansi", "screen", "vt52",  "adm3a",
                                    "hp2621",         "wy50",    "cons25", "putty"};

// The order is that of MoveCaps' members, cup first and cud last. A new move capability has to be
// added here at its member's place, or the strings after it shift by one.
MoveCaps moveCapsOf(const TerminalCaps& caps) {
    return MoveCaps{caps.cup,  caps.home, caps.cr,  caps.hpa, caps.vpa, caps.cuf1, caps.cub1,
                    caps.cuu1, caps.cud1, caps.cuf, caps.cub, caps.cuu, caps.cud};
}

TerminalCaps capsOf(const char* term) {
    const auto found = platform::posix::readTerminfo(term, -1, {});
    // A fatal ASSERT cannot be used in a function that returns a value. An entry that is not found
    // is reported by name and the built-in strings take its place, so further results under that
    // name say nothing about the terminal.
    EXPECT_TRUE(found) << term;
    return found ? found->caps : TerminalCaps{};
}

TEST(CapString, CountsAndExpandsAsLibtinfoDoes) {
    // With p1 = 9 the third string gives "910", as %i acts between the two pushes. The fifth gives
    // "\x1b[33m" for p1 = 3 and "\x1b[92m" for p1 = 10, so the loop over p1 reaches both of its
    // branches.
    std::vector<std::string> strings = {
        "\x1b[%i%p1%02d;%p2%03dH",                    // widths
        "\x1b[%p2%d;%p1%dR%%",                        // the second first, a literal %
        "%p1%d%i%p1%d",                               // %i raises what is pushed after it
        "\x1b=%p1%c",                                 // a byte, 0 sent as 0x80
        "\x1b[%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m",  // a condition: left to libtinfo
        "\x1bY%p1%' '%+%c%p2%' '%+%c",                // arithmetic: left to libtinfo
    };
    for (const char* term : kEntries) {
        const TerminalCaps caps = capsOf(term);
        for (const std::string* cap : {&caps.cup, &caps.hpa, &caps.vpa, &caps.cuf, &caps.cub,
                                       &caps.cuu, &caps.cud, &caps.ech}) {
            strings.push_back(*cap);
        }
    }
    for (const std::string& text : strings) {
        SCOPED_TRACE(testing::PrintToString(text));
        const CapString cap(text);
        EXPECT_EQ(cap.present(), !text.empty());
        for (int p1 = 0; p1 <= 120; ++p1) {
            for (int p2 : {0, 1, 8, 9, 10, 79, 98, 99, 100, 120}) {
                const std::string want = expand(text, p1, p2);
                // The count is checked before the text, and the first mismatch ends the test. At
                // p1 = 0, "\x1b=%p1%c" must still count 3 bytes: the 0x80 is there because a zero
                // byte would end a C string.
                ASSERT_EQ(cap.length(p1, p2), want.size()) << p1 << ", " << p2;
                ASSERT_EQ(cap.expand(p1, p2), want) << p1 << ", " << p2;
            }
        }
    }
}

// Every way the renderer may move, by libtinfo's expansions: the shortest must be among them.
struct Reference {
    std::size_t length = 0;
    std::vector<std::string> shortest;
};

std::string stepsOf(const std::string& one, const std::string& many, int n) {
    std::vector<std::string> ways;
    if (!many.empty()) {
        ways.push_back(expand(many, n));
    }
    // Repeating stops at 4 steps. On a terminal with no counted string, such as vt52, a fifth step
    // therefore finds no way here, and the move has to be made by other means such as cup.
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
    return *std::min_element(ways.begin(), ways.end(),
                             [](const auto& a, const auto& b) { return a.size() < b.size(); });
}

Reference reference(const TerminalCaps& caps, int fromRow, int fromCol, int row, int col) {
    // For row 1, column 1, home replaces cup instead of competing with it, so "\x1b[1;1H" is no
    // candidate where home exists.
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
            const std::string right = col == 1 ? "" : stepsOf(caps.cuf1, caps.cuf, col - 1);
            if (!caps.cr.empty() && (col == 1 || !right.empty())) {
                horizontal.push_back(caps.cr + right);
            }
        }
        for (const auto& v : vertical) {
            for (const auto& h : horizontal) {
                if ((v.empty() && row != fromRow) || (h.empty() && col != fromCol)) {
                    continue;  // the terminal has no such way
                }
                // The vertical part always comes first. From 1,1 to 2,2 with "\n" and "\x1b[C",
                // only "\n\x1b[C" is listed; the same 4 bytes with the column first would be
                // turned down.
                ways.push_back(v + h);
            }
        }
    }
    Reference found{std::string::npos, {}};
    for (const auto& way : ways) {
        // A shorter way empties the list and is then added by the second test, which also adds
        // later ways of equal length. Lengths of 7, 5, 5 and 6 leave the two ways of 5.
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
    // From column 1, columns 5 and 6 are 4 and 5 steps away, the last repeated step and the first
    // that needs a count. Column 10 takes two digits in hpa but one in cuf, and column 11 takes
    // two in both.
    const int cols[] = {1, 2, 5, 6, 9, 10, 11, 79, 80};
    for (int fromRow : rows) {
        for (int fromCol : cols) {
            for (int row : rows) {
                for (int col : cols) {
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
    for (const char* term : kEntries) {
        // A failed ASSERT leaves only expectShortestMoves(), so the loop goes on and one
        // terminal's failure does not hide the others.
        expectShortestMoves(capsOf(term), term);
    }
    expectShortestMoves(TerminalCaps{}, "built-in");
}

TEST(MoveCosts, AWayTheTerminalLacksIsNeverTaken) {
    // A carriage return but no step right and no hpa: a column other than the first is
    // reached by cup, never by the carriage return alone.
    TerminalCaps caps;
    // cup and cr keep their built-in strings, which the expected bytes below rely on. Were the
    // missing steps ignored, "\r" with its 1 byte would beat the 7 of "\x1b[5;20H" and leave the
    // cursor in column 1 instead of 20.
    caps.cuf1.clear();
    caps.cuf.clear();
    caps.hpa.clear();
    caps.vpa.clear();
    expectShortestMoves(caps, "no steps right");
    const MoveCosts moves(moveCapsOf(caps));
    EXPECT_EQ(moves.bytes(moves.shortest(5, 10, 5, 1)), "\r");
    EXPECT_EQ(moves.bytes(moves.shortest(5, 10, 5, 20)), "\x1b[5;20H");
    EXPECT_EQ(moves.steps(MoveCosts::Direction::Right, 3), "");
    EXPECT_EQ(moves.bytes(moves.shortest(5, 10, 5, 10)), "") << "no move at all";
}

}  // namespace
