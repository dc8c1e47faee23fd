#pragma once
// The cursor moves a terminal offers and what each costs, so that the shortest is chosen by
// arithmetic: every move capability is read once, when the renderer is made, and its length for
// any parameters is then counted, not expanded. No I/O here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace terminal {

// One terminfo string with up to two parameters (p1, p2), as it expands. The usual form
// (literal bytes, %i, %p1/%p2, %d with an optional width, %c, %%) is laid out once and
// expanded here; any other form is expanded by expand(), each parameter's length once.
class CapString {
  public:
    CapString() = default;
    explicit CapString(std::string cap);

    bool present() const { return !cap_.empty(); }
    std::size_t length(int p1 = 0, int p2 = 0) const;
    std::string expand(int p1 = 0, int p2 = 0) const;

  private:
    // A run of literal bytes (param 0), or a parameter printed as a number or a byte.
    struct Piece {
        std::string text;
        std::uint8_t param = 0;  // 1 or 2
        bool incremented = false;
        bool asByte = false;
        bool zeroPad = false;
        std::uint8_t width = 0;
    };

    static std::size_t pieceLength(const Piece& piece, int value);

    std::string cap_;
    bool laidOut_ = false;
    std::vector<Piece> pieces_;
    std::size_t literal_ = 0;  // the literal bytes in all
    // The bytes p1 and p2 add, for each class of value (see length()).
    std::array<std::array<std::uint8_t, 3>, 2> byClass_{};
    // The usual form aside: lengths found so far, by parameters (-1: not yet).
    mutable std::vector<std::int16_t> lengths_;
};

// The capabilities that move the cursor (TerminalCaps' strings of the same names).
struct MoveCaps {
    std::string cup, home, cr, hpa, vpa, cuf1, cub1, cuu1, cud1, cuf, cub, cuu, cud;
};

// One way from a cell to another: cup (or home) alone, or a vertical part and then a
// horizontal part.
struct Move {
    enum class Way : std::uint8_t {
        Stay,
        Address,      // cup, or home to the top-left cell
        Steps,        // relative: one step of n, or up to four single steps
        Absolute,     // vpa, hpa
        Return,       // carriage return to the first column
        ReturnSteps,  // carriage return and steps right
    };
    Way vertical = Way::Address;
    Way horizontal = Way::Stay;
    int fromRow = 0, fromCol = 0;
    int row = 1, col = 1;
    std::size_t length = 0;
};

class MoveCosts {
  public:
    explicit MoveCosts(const MoveCaps& caps);

    // A column for a cursor after a character was written in the last column with autowrap
    // off: most terminals keep it on that column, kitty keeps it past the edge, where a step
    // back lands one column short. A character written there goes to the last column in
    // both; a move to another column is absolute (hpa, a carriage return, cup).
    static constexpr int kPastLastColumn = platform::kCols + 1;

    // The shortest way from (fromRow, fromCol) to (row, col), both 1-based; a fromRow or
    // fromCol of 0 is a cursor whose place is not known, which only cup (or home) leaves.
    Move shortest(int fromRow, int fromCol, int row, int col) const;
    std::string bytes(const Move& move) const;

    enum class Direction : std::uint8_t { Up, Down, Left, Right };
    // n cells in a direction: the shorter of one step of n and n single steps (up to four);
    // empty when the terminal has neither.
    std::string steps(Direction direction, int n) const;

  private:
    struct Stepper {
        std::string one;
        CapString many;
    };
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t stepsLength(Direction direction, int n) const;
    const Stepper& stepper(Direction direction) const;

    CapString cup_, vpa_, hpa_;
    std::string home_, cr_;
    Stepper up_, down_, left_, right_;
};

}  // namespace terminal
