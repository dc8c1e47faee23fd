/*
 * Writes a frame out as golden text, parses such text back into a frame, and compares a frame with
 * its stored file. The writer and the parser share kBlocks, kShapes and rowLabel, and the parser
 * and the failure report find a block's rows by the line counts below, so a change of layout
 * touches all three. matchesGolden compares the two texts byte for byte, and only on a mismatch
 * are they split into lines and cells to say where they differ. When updating, it writes the file
 * and compares nothing.
 */
#include "support/screen_golden.hpp"

#include <array>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "support/temp_dir.hpp"
#include "text/cp437.hpp"

namespace testing_support {
namespace {

using platform::CursorShape;
using platform::kCols;
using platform::kRows;

constexpr std::string_view kHex = "0123456789abcdef";
constexpr std::array<std::string_view, 3> kBlocks{"text", "foreground",
                                                  "background (8-f: blinking, the colour plus 8)"};
constexpr int kHeadLines = 3;           // name, cursor, below the shell
constexpr int kBlockLines = 1 + kRows;  // a block's heading and its rows
// With 25 rows this is 3 + 3 * 26 = 81; frameFromGolden refuses any other number of lines.
constexpr int kLines = kHeadLines + 3 * kBlockLines;
constexpr std::array<std::pair<CursorShape, std::string_view>, 3> kShapes{
    {{CursorShape::Hidden, "hidden"},
     {CursorShape::Underline, "underline"},
     {CursorShape::Block, "block"}}};

std::string rowLabel(int row) {
    return std::string(row < 10 ? "0" : "") + std::to_string(row) + "|";
}

// The lines are views into text, which must outlive them. A final newline adds no empty line:
// "a\nb\n" and "a\nb" both give two.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        // Without the npos case end + 1 would wrap to 0 and the last line would be read for ever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

// The cells of a block's row: its UTF-8 characters between "NN|" and the closing '|'.
std::vector<std::string_view> cellsOf(std::string_view line) {
    std::vector<std::string_view> cells;
    // Too short for a label and the closing bar, or without that bar: no cells, which callers see
    // as a wrong count.
    if (line.size() < 4 || line.back() != '|') {
        return cells;
    }
    line = line.substr(3, line.size() - 4);
    while (!line.empty()) {
        const auto lead = static_cast<unsigned char>(line.front());
        // The lead byte gives the length of a UTF-8 character: 0xE2, which begins the box-drawing
        // characters, is below 0xF0, so 3 bytes.
        const std::size_t width = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        cells.push_back(line.substr(0, width));
        // substr shortens a character cut off by the end of the line by itself; remove_prefix does
        // not, and needs the limit.
        line.remove_prefix(std::min(width, line.size()));
    }
    return cells;
}

// Gives -1 for anything but one lower-case hex digit, so 'A' is refused as well.
int hexValue(std::string_view cell) {
    const auto at = cell.size() == 1 ? kHex.find(cell.front()) : std::string_view::npos;
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The cell must not be empty, as front() is read at once; cellsOf yields none that are.
std::optional<std::uint8_t> codeOf(std::string_view cell) {
    char32_t ch = 0;
    const auto lead = static_cast<unsigned char>(cell.front());
    // The mask keeps the lead byte's own bits, and each further byte adds six. For 0xE2 0x94 0x80
    // the mask is 0xFF >> 4 = 0x0F, and ch goes 0x2, 0x94, 0x2500.
    ch = cell.size() == 1 ? lead : lead & (0xFF >> (cell.size() + 1));
    for (std::size_t i = 1; i < cell.size(); ++i) {
        ch = (ch << 6) | (static_cast<unsigned char>(cell[i]) & 0x3F);
    }
    return platform::cp437::fromUnicode(ch);
}

// The whole text must be the number: from_chars stops at the first other character, so "12x" fails
// the end check, and an empty text fails with an error.
bool readNumber(std::string_view text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// What a line of the file is, for the failure: "the cursor", "foreground of row 5".
std::string lineName(int index) {
    if (index < kHeadLines) {
        return std::array<const char*, 3>{"the name line", "the cursor",
                                          "the below-the-shell line"}[index];
    }
    // Index 34 is 31 lines past the head: 31 / 26 is block 1, the foreground, and 31 % 26 is row
    // 5. Row 0 is the heading.
    const int block = (index - kHeadLines) / kBlockLines;
    const int row = (index - kHeadLines) % kBlockLines;
    if (block >= 3) {
        return "a line after the last block";
    }
    // The heading's first word only, so the third block is called "background".
    const std::string what(kBlocks[block].substr(0, kBlocks[block].find(' ')));
    return row == 0 ? "the heading of the " + what + " block"
                    : what + " of row " + std::to_string(row);
}

std::string join(const std::vector<std::string_view>& cells, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to && i < cells.size(); ++i) {
        out += cells[i];
    }
    return out;
}

// The lines that differ, each with the columns that do.
std::string differences(std::string_view golden, std::string_view shown) {
    const auto want = linesOf(golden);
    const auto have = linesOf(shown);
    std::string out;
    int reported = 0;
    int more = 0;
    // Lines are paired by number and not realigned: after a line missing from one side, the later
    // ones are compared with their neighbours.
    for (std::size_t i = 0; i < std::max(want.size(), have.size()); ++i) {
        const std::string_view a = i < want.size() ? want[i] : std::string_view("(none)");
        const std::string_view b = i < have.size() ? have[i] : std::string_view("(none)");
        if (a == b) {
            continue;
        }
        // Ten lines are spelled out; the rest are only counted, to keep the failure readable.
        if (reported == 10) {
            ++more;
            continue;
        }
        ++reported;
        out += "\n" + lineName(static_cast<int>(i));
        const auto wantCells = cellsOf(a);
        const auto haveCells = cellsOf(b);
        std::size_t first = 0;
        // Columns can be named only when both sides are full rows of cells; otherwise just the two
        // whole lines are shown.
        const bool cellRows =
            i >= kHeadLines && wantCells.size() == kCols && haveCells.size() == kCols;
        while (cellRows && first < kCols && wantCells[first] == haveCells[first]) {
            ++first;
        }
        // first reaches kCols when all the cells agree and the lines differ in the row label,
        // which cellsOf drops.
        if (cellRows && first < kCols) {
            std::size_t last = kCols - 1;
            // Needs no lower bound: the cells at first differ, so the loop stops there at the
            // latest.
            while (wantCells[last] == haveCells[last]) {
                --last;
            }
            out += first == last
                       ? ", column " + std::to_string(first + 1)
                       : ", columns " + std::to_string(first + 1) + "-" + std::to_string(last + 1);
            out += ": the golden has \"" + join(wantCells, first, last + 1) + "\", the screen \"" +
                   join(haveCells, first, last + 1) + "\"";
        }
        out += "\n  golden: " + std::string(a) + "\n  screen: " + std::string(b);
    }
    if (more > 0) {
        out += "\nand " + std::to_string(more) + " more lines";
    }
    return out;
}

// Only the exact value "1" turns updating on; with any other value the golden is compared as
// usual.
bool updating() {
    const char* update = std::getenv("BOOTMENU_UPDATE_GOLDENS");
    return update != nullptr && std::string_view(update) == "1";
}

}  // namespace

std::string goldenText(const platform::Frame& frame, std::string_view name) {
    std::string out = "screen " + std::string(name) + "\n";
    // Stays "?" for a shape that kShapes lacks, and frameFromGolden refuses such a text.
    std::string_view shape = "?";
    for (const auto& [each, word] : kShapes) {
        shape = each == frame.cursor ? word : shape;
    }
    out += "cursor " + std::to_string(frame.cursorRow) + "," + std::to_string(frame.cursorCol) +
           " " + std::string(shape) + "\n";
    out += std::string("below the shell's output: ") + (frame.belowShell ? "yes" : "no") + "\n";
    for (std::size_t block = 0; block < kBlocks.size(); ++block) {
        out += std::string(kBlocks[block]) + "\n";
        for (int row = 1; row <= kRows; ++row) {
            out += rowLabel(row);
            for (int col = 1; col <= kCols; ++col) {
                const platform::Cell& cell = frame.at(row, col);
                if (block == 0) {
                    platform::cp437::appendUtf8(out, cell.ch);
                } else if (block == 1) {
                    // The low four bits are the colour; the blink bit, 16, goes into the
                    // background block.
                    out += kHex[cell.colour.fg & 15];
                } else {
                    // Moves the blink bit from 16 to 8, above the three background bits: fg 30 on
                    // bg 1 is 'e' in the foreground block and 1 | 8 = '9' here.
                    out += kHex[(cell.colour.bg & 7) | ((cell.colour.fg & 16) >> 1)];
                }
            }
            out += "|\n";
        }
    }
    return out;
}

std::optional<platform::Frame> frameFromGolden(std::string_view text) {
    const auto lines = linesOf(text);
    // The count comes first, since the fixed indexes into lines below rely on it.
    if (lines.size() != kLines || !lines[0].starts_with("screen ") ||
        !lines[1].starts_with("cursor ")) {
        return std::nullopt;
    }
    platform::Frame frame;
    const std::string_view cursor = lines[1].substr(7);
    const auto comma = cursor.find(',');
    const auto blank = cursor.find(' ');
    // The blank must come after the comma, or the length blank - comma - 1 would wrap round.
    if (comma == std::string_view::npos || blank == std::string_view::npos || blank < comma ||
        !readNumber(cursor.substr(0, comma), frame.cursorRow) ||
        !readNumber(cursor.substr(comma + 1, blank - comma - 1), frame.cursorCol)) {
        return std::nullopt;
    }
    bool shapeKnown = false;
    for (const auto& [each, word] : kShapes) {
        if (cursor.substr(blank + 1) == word) {
            frame.cursor = each;
            shapeKnown = true;
        }
    }
    const std::string_view below = lines[2];
    if (!shapeKnown || !below.starts_with("below the shell's output: ")) {
        return std::nullopt;
    }
    frame.belowShell = below.ends_with("yes");
    for (std::size_t block = 0; block < kBlocks.size(); ++block) {
        const std::size_t heading = kHeadLines + block * kBlockLines;
        if (lines[heading] != kBlocks[block]) {
            return std::nullopt;
        }
        for (int row = 1; row <= kRows; ++row) {
            const std::string_view line = lines[heading + static_cast<std::size_t>(row)];
            const auto cells = cellsOf(line);
            // A malformed row has no cells, so the count refuses it too.
            if (!line.starts_with(rowLabel(row)) || cells.size() != kCols) {
                return std::nullopt;
            }
            for (int col = 1; col <= kCols; ++col) {
                const std::string_view cell = cells[static_cast<std::size_t>(col - 1)];
                platform::Cell& target = frame.at(row, col);
                if (block == 0) {
                    const auto code = codeOf(cell);
                    if (!code) {
                        return std::nullopt;
                    }
                    target.ch = *code;
                    continue;
                }
                const int value = hexValue(cell);
                if (value < 0) {
                    return std::nullopt;
                }
                if (block == 1) {
                    // A plain assignment, so the foreground block has to be read before the
                    // background block adds the blink bit.
                    target.colour.fg = static_cast<std::uint8_t>(value);
                } else {
                    target.colour.bg = static_cast<std::uint8_t>(value & 7);
                    // The reverse of goldenText: '9' gives bg 1, and its 8 becomes 16 again,
                    // turning fg 14 into 30.
                    target.colour.fg =
                        static_cast<std::uint8_t>(target.colour.fg | (value & 8) << 1);
                }
            }
        }
    }
    return frame;
}

std::filesystem::path goldenPath(std::string_view name) {
    return std::filesystem::path(BOOTMENU_SOURCE_DIR) / "tests" / "golden" / "screens" /
           (std::string(name) + ".txt");
}

std::optional<platform::Frame> readGolden(std::string_view name) {
    const auto text = readFileIfPresent(goldenPath(name));
    if (!text) {
        // ADD_FAILURE marks the test as failed but lets it run on, so the caller still has to
        // check for an empty result.
        ADD_FAILURE() << "no golden file " << goldenPath(name).string();
        return std::nullopt;
    }
    auto frame = frameFromGolden(*text);
    if (!frame) {
        ADD_FAILURE() << goldenPath(name).string() << " is not a golden screen";
    }
    return frame;
}

::testing::AssertionResult matchesGolden(const platform::Frame& frame, std::string_view name) {
    const std::filesystem::path path = goldenPath(name);
    const std::string shown = goldenText(frame, name);
    if (updating()) {
        std::filesystem::create_directories(path.parent_path());
        // Binary keeps line ends as they are, which the byte-for-byte comparison depends on.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << shown;
        // Closed before the check, so that a failure to flush the buffered bytes is noticed too.
        out.close();
        if (!out) {
            return ::testing::AssertionFailure() << "could not write " << path.string();
        }
        return ::testing::AssertionSuccess();
    }
    const auto golden = readFileIfPresent(path);
    if (!golden) {
        return ::testing::AssertionFailure()
               << "no golden file " << path.string()
               << "; BOOTMENU_UPDATE_GOLDENS=1 writes it from the screen";
    }
    if (*golden == shown) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the screen is not the golden " << path.string() << ":" << differences(*golden, shown)
           << "\nBOOTMENU_UPDATE_GOLDENS=1 rewrites the golden from the screen";
}

}  // namespace testing_support
