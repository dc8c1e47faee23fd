/*
 * Prices cursor movement in bytes and writes the cheapest form found. CapString splits a
 * parameterised terminal string into literal text and number pieces once, so later length queries
 * are mostly table lookups; strings it cannot split go through terminal::expand(), with small
 * results cached. MoveCosts::shortest() compares direct addressing with combinations of a vertical
 * and a horizontal part, and returns a Move recording the chosen ways. bytes() later turns that
 * Move into output, so both must make the same choices about home, steps and ties. Rows and
 * columns are 1-based in a Move and 0-based as string parameters.
 */
#include "terminal/move_cost.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "terminal/expand.hpp"

namespace terminal {
namespace {

// Parameters below this are remembered for a string of another form (an 80x25 screen's
// moves and counts all are).
constexpr int kRemembered = 100;

// A single step is repeated at most this many times; further, one step of n is used.
constexpr int kMostSingleSteps = 4;

// Below 99, the digits of a value and of the value plus one (%i) are the same for all values
// of a class: 0-8, 9, 10-98. A piece's length is found for one value of each.
constexpr std::array<int, 3> kClassValue{0, 9, 10};
// The limit is 99 and not 100 because of %i: 98 becomes 99, still two digits, but 99 becomes 100,
// which needs three.
constexpr int kClassesBelow = 99;

int digitClass(int value) {
    return value < 9 ? 0 : value == 9 ? 1 : 2;
}

std::size_t digits(int value) {
    std::size_t count = 1;
    for (unsigned v = static_cast<unsigned>(value) / 10; v != 0; v /= 10) {
        ++count;
    }
    return count;
}

}  // namespace

// Parses the string from left to right and sets laidOut_ only if the end is reached. An early
// return leaves pieces_ and literal_ half filled, which does no harm because length() and expand()
// check laidOut_ before using them.
CapString::CapString(std::string cap) : cap_(std::move(cap)) {
    // The stack of pushed parameters: which one, and whether %i had raised it.
    std::vector<std::pair<std::uint8_t, bool>> stack;
    bool incremented = false;
    // Adjacent literal characters, including the one from %%, join into one piece; param 0 marks a
    // piece as text.
    auto literal = [this](char c) {
        if (pieces_.empty() || pieces_.back().param != 0) {
            pieces_.emplace_back();
        }
        pieces_.back().text += c;
        ++literal_;
    };
    for (std::size_t i = 0; i < cap_.size(); ++i) {
        if (cap_[i] != '%') {
            literal(cap_[i]);
            continue;
        }
        if (++i == cap_.size()) {
            return;  // a lone % at the end: left to expand()
        }
        const char op = cap_[i];
        if (op == '%') {
            literal('%');
        } else if (op == 'i') {
            incremented = true;
        } else if (op == 'p' && i + 1 < cap_.size() && (cap_[i + 1] == '1' || cap_[i + 1] == '2')) {
            // The %i state is stored at the push, so a parameter pushed before %i keeps its plain
            // value. Only parameters 1 and 2 are accepted, which lets param - 1 index byClass_.
            stack.emplace_back(static_cast<std::uint8_t>(cap_[++i] - '0'), incremented);
        } else if (op == 'c' || op == 'd' || (op >= '0' && op <= '9')) {
            Piece piece;
            piece.asByte = op == 'c';
            // For %02d the digits are "02": zeroPad is set and width becomes 2, so 5 prints as 05.
            // %2d gives the same width padded with a space. Stopping on the d lets the loop's ++i
            // step past it.
            if (op >= '0' && op <= '9') {
                piece.zeroPad = op == '0';
                std::size_t end = i;
                while (end < cap_.size() && cap_[end] >= '0' && cap_[end] <= '9') {
                    ++end;
                }
                if (end == cap_.size() || cap_[end] != 'd' || end - i > 2) {
                    return;  // another format: left to expand()
                }
                int width = 0;
                std::from_chars(cap_.data() + i, cap_.data() + end, width);
                piece.width = static_cast<std::uint8_t>(width);
                i = end;
            }
            if (stack.empty()) {
                return;  // nothing pushed: left to expand()
            }
            // The last push is printed first: %p1%p2%d%d writes parameter 2, then parameter 1.
            piece.param = stack.back().first;
            piece.incremented = stack.back().second;
            stack.pop_back();
            pieces_.push_back(std::move(piece));
        } else {
            return;  // arithmetic, conditions, constants: left to expand()
        }
    }
    laidOut_ = true;
    // Sums the width of each parameter's pieces per digit class; a parameter printed twice is
    // counted twice. With \E[%i%p1%d;%p2%dH, literal_ is 4, so length(9, 8) is 4 + 2 + 1 = 7, the
    // size of \E[10;9H.
    for (std::size_t c = 0; c < kClassValue.size(); ++c) {
        for (const Piece& piece : pieces_) {
            if (piece.param != 0) {
                auto& bytes = byClass_[piece.param - 1U][c];
                bytes = static_cast<std::uint8_t>(bytes + pieceLength(piece, kClassValue[c]));
            }
        }
    }
}

std::size_t CapString::pieceLength(const Piece& piece, int value) {
    return piece.asByte
               ? 1
               : std::max<std::size_t>(piece.width, digits(value + (piece.incremented ? 1 : 0)));
}

std::size_t CapString::length(int p1, int p2) const {
    // A missing string counts as 0 bytes, so the optional step, vpa_ and hpa_ strings are tested
    // with present() first; otherwise they would look free.
    if (cap_.empty()) {
        return 0;
    }
    if (laidOut_) {
        if (p1 >= 0 && p2 >= 0 && p1 < kClassesBelow && p2 < kClassesBelow) {
            return literal_ + byClass_[0][static_cast<std::size_t>(digitClass(p1))] +
                   byClass_[1][static_cast<std::size_t>(digitClass(p2))];
        }
        std::size_t total = literal_;
        for (const Piece& piece : pieces_) {
            if (piece.param != 0) {
                total += pieceLength(piece, piece.param == 1 ? p1 : p2);
            }
        }
        return total;
    }
    if (p1 < 0 || p2 < 0 || p1 >= kRemembered || p2 >= kRemembered) {
        return expand(p1, p2).size();
    }
    // The cache is allocated on the first query that needs it, with -1 for a length not yet worked
    // out. Row p1, column p2 sits at p1 * 100 + p2.
    if (lengths_.empty()) {
        lengths_.assign(static_cast<std::size_t>(kRemembered * kRemembered), -1);
    }
    auto& known = lengths_[static_cast<std::size_t>(p1 * kRemembered + p2)];
    if (known < 0) {
        // Capped at the largest int16_t, since a longer length could wrap to a negative number and
        // be taken for unknown.
        known = static_cast<std::int16_t>(std::min<std::size_t>(expand(p1, p2).size(), 0x7FFF));
    }
    return static_cast<std::size_t>(known);
}

// Must produce exactly as many bytes as length() reports for the same non-negative parameters, or
// shortest() would compare wrong costs.
std::string CapString::expand(int p1, int p2) const {
    if (!laidOut_) {
        return terminal::expand(cap_, p1, p2);
    }
    std::string out;
    for (const Piece& piece : pieces_) {
        if (piece.param == 0) {
            out += piece.text;
            continue;
        }
        const int value = (piece.param == 1 ? p1 : p2) + (piece.incremented ? 1 : 0);
        if (piece.asByte) {
            // A NUL goes out as 0x80, which the terminal takes as 0 (as expand() sends it).
            out += value == 0 ? '\x80' : static_cast<char>(value);
            continue;
        }
        std::array<char, 16> number{};
        const auto [end, error] =
            std::to_chars(number.data(), number.data() + number.size(), value);
        const auto size = static_cast<std::size_t>(end - number.data());
        if (size < piece.width) {
            // Zeros go only before non-negative values, because they would otherwise land in front
            // of the minus sign.
            out.append(piece.width - size, piece.zeroPad && value >= 0 ? '0' : ' ');
        }
        out.append(number.data(), size);
    }
    return out;
}

MoveCosts::MoveCosts(const MoveCaps& caps)
    : cup_(caps.cup),
      vpa_(caps.vpa),
      hpa_(caps.hpa),
      home_(caps.home),
      cr_(caps.cr),
      up_{caps.cuu1, CapString(caps.cuu)},
      down_{caps.cud1, CapString(caps.cud)},
      left_{caps.cub1, CapString(caps.cub)},
      right_{caps.cuf1, CapString(caps.cuf)} {}

const MoveCosts::Stepper& MoveCosts::stepper(Direction direction) const {
    switch (direction) {
        case Direction::Up:
            return up_;
        case Direction::Down:
            return down_;
        case Direction::Left:
            return left_;
        case Direction::Right:
            break;
    }
    return right_;
}

// One step of n unless n single steps are strictly shorter; steps() makes the same choice.
std::size_t MoveCosts::stepsLength(Direction direction, int n) const {
    // kNone has to exceed every real length for min() to work. With a 1-byte cud1 and \E[%p1%dB,
    // three rows cost 3 as single steps against 4; at four rows both cost 4 and steps() takes the
    // single sequence. Beyond kMostSingleSteps without a counted string, the result stays kNone.
    const Stepper& way = stepper(direction);
    std::size_t best = way.many.present() ? way.many.length(n) : kNone;
    if (!way.one.empty() && n <= kMostSingleSteps) {
        best = std::min(best, way.one.size() * static_cast<std::size_t>(n));
    }
    return best;
}

std::string MoveCosts::steps(Direction direction, int n) const {
    const Stepper& way = stepper(direction);
    // The <= settles a tie for the counted string. Changing this test or the one in stepsLength()
    // alone would make the output differ from its price.
    if (way.many.present() &&
        (way.one.empty() || n > kMostSingleSteps ||
         way.many.length(n) <= way.one.size() * static_cast<std::size_t>(n))) {
        return way.many.expand(n);
    }
    if (way.one.empty()) {
        return {};
    }
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += way.one;
    }
    return out;
}

// Starts from direct addressing and replaces it only with something strictly shorter.
Move MoveCosts::shortest(int fromRow, int fromCol, int row, int col) const {
    Move best;
    best.fromRow = fromRow;
    best.fromCol = fromCol;
    best.row = row;
    best.col = col;
    best.length =
        row == 1 && col == 1 && !home_.empty() ? home_.size() : cup_.length(row - 1, col - 1);
    // A 0 means the starting position is unknown, so nothing relative can be used. The ways keep
    // Move's defaults, which therefore have to mean Address to bytes().
    if (fromRow == 0 || fromCol == 0) {
        return best;
    }
    const bool past = fromCol == kPastLastColumn;
    if (past) {
        // Only the local copy changes; best.fromCol keeps the original value. bytes() counts steps
        // from that recorded column, which is why relative horizontal steps are ruled out below
        // when past is set.
        fromCol = platform::kCols;  // where a character goes
    }
    if (fromRow == row && fromCol == col) {
        best.vertical = Move::Way::Stay;
        best.length = 0;
        return best;
    }
    struct Part {
        Move::Way way;
        std::size_t length;
    };
    using Way = Move::Way;
    // In the order they are preferred at equal length.
    std::array<Part, 2> vertical{};
    std::size_t verticals = 0;
    if (row == fromRow) {
        vertical[verticals++] = {Way::Stay, 0};
    } else {
        const Direction direction = row > fromRow ? Direction::Down : Direction::Up;
        vertical[verticals++] = {Way::Steps, stepsLength(direction, std::abs(row - fromRow))};
        vertical[verticals++] = {Way::Absolute, vpa_.present() ? vpa_.length(row - 1) : kNone};
    }
    std::array<Part, 3> horizontal{};
    std::size_t horizontals = 0;
    if (col == fromCol) {
        horizontal[horizontals++] = {Way::Stay, 0};
    } else {
        const Direction direction = col > fromCol ? Direction::Right : Direction::Left;
        horizontal[horizontals++] = {
            Way::Steps, past ? kNone : stepsLength(direction, std::abs(col - fromCol))};
        horizontal[horizontals++] = {Way::Absolute, hpa_.present() ? hpa_.length(col - 1) : kNone};
        // Carriage return makes the starting column irrelevant. Going from column 40 to 3 with a
        // 1-byte cr and \E[2C costs 1 + 4 = 5. kNone is passed on unchanged instead of being added
        // to.
        if (!cr_.empty()) {
            const std::size_t right = col == 1 ? 0 : stepsLength(Direction::Right, col - 1);
            horizontal[horizontals++] = {col == 1 ? Way::Return : Way::ReturnSteps,
                                         right == kNone ? kNone : cr_.size() + right};
        }
    }
    for (std::size_t v = 0; v < verticals; ++v) {
        for (std::size_t h = 0; h < horizontals; ++h) {
            // Checked before adding, so that kNone never enters a sum that could wrap to a small
            // number.
            if (vertical[v].length == kNone || horizontal[h].length == kNone) {
                continue;
            }
            const std::size_t length = vertical[v].length + horizontal[h].length;
            // From row 5, column 10 to row 6, column 1, a 1-byte cud1 plus a 1-byte cr costs 2 and
            // beats the 6 bytes of \E[6;1H.
            if (length < best.length) {
                best.vertical = vertical[v].way;
                best.horizontal = horizontal[h].way;
                best.length = length;
            }
        }
    }
    return best;
}

// Expects a Move as shortest() filled it in. The vertical part is written first, and a vertical
// Address covers both axes, so horizontal is then ignored.
std::string MoveCosts::bytes(const Move& move) const {
    using Way = Move::Way;
    if (move.vertical == Way::Address) {
        return move.row == 1 && move.col == 1 && !home_.empty()
                   ? home_
                   : cup_.expand(move.row - 1, move.col - 1);
    }
    std::string out;
    if (move.vertical == Way::Steps) {
        out += steps(move.row > move.fromRow ? Direction::Down : Direction::Up,
                     std::abs(move.row - move.fromRow));
    } else if (move.vertical == Way::Absolute) {
        out += vpa_.expand(move.row - 1);
    }
    switch (move.horizontal) {
        case Way::Steps:
            out += steps(move.col > move.fromCol ? Direction::Right : Direction::Left,
                         std::abs(move.col - move.fromCol));
            break;
        case Way::Absolute:
            out += hpa_.expand(move.col - 1);
            break;
        case Way::Return:
            out += cr_;
            break;
        case Way::ReturnSteps:
            out += cr_;
            out += steps(Direction::Right, move.col - 1);
            break;
        case Way::Stay:
        case Way::Address:
            break;
    }
    return out;
}

}  // namespace terminal
