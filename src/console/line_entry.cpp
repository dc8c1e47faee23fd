#include "console/line_entry.hpp"

#include <algorithm>
#include <vector>

#include "console/console.hpp"
#include "console/failure.hpp"
#include "console/keyboard.hpp"
#include "console/line_entry_keys.hpp"
#include "console/screen.hpp"

namespace console {
namespace {

struct Spot {
    int row;
    int col;  // 81: behind a filled row
};

Spot after(Spot spot) {
    return Spot{spot.row, spot.col + 1};
}

// The entry's text on the screen. Each position of the text keeps the cell it was first given,
// found by the printing rules (wrap at column 80, scroll from row 24 or 25), so that the text
// stays where it was as it grows and shrinks.
class EntryView {
  public:
    explicit EntryView(Console& con) : con_(con), start_{con.screen.row, con.screen.col} {}

    void draw(const LineEdit& edit) {
        while (laid_.size() < edit.text.size()) {
            layNext();
        }
        // Cells the text has left become blanks; they stay the entry's for when it grows again.
        const Colour colour = con_.screen.colour;
        for (std::size_t i = 0; i < laid_.size(); ++i) {
            const auto ch =
                i < edit.text.size() ? static_cast<std::uint8_t>(edit.text[i]) : std::uint8_t{' '};
            if (onScreen(laid_[i])) {
                con_.screen.at(laid_[i].row, laid_[i].col) = Cell{ch, colour};
            }
        }
        placeCursor(spotOf(edit.cursor, edit.text.size()));
        setCursor(con_,
                  edit.insert ? platform::CursorShape::Block : platform::CursorShape::Underline);
    }

    // The cursor's place for a text position: on its character, or behind the last one.
    Spot spotOf(std::size_t pos, std::size_t length) const {
        if (pos < length) {
            return laid_[pos];
        }
        return length == 0 ? start_ : after(laid_[length - 1]);
    }

    void placeCursor(Spot spot) {
        con_.screen.row = std::max(spot.row, 1);
        con_.screen.col = spot.col;
    }

  private:
    static bool onScreen(Spot spot) { return spot.row >= 1 && spot.col <= kCols; }

    void layNext() {
        Spot spot = laid_.empty() ? start_ : after(laid_.back());
        if (spot.col > kCols) {
            if (spot.row >= kScrollBottom) {
                scroll();
                spot = Spot{kScrollBottom, 1};
            } else {
                spot = Spot{spot.row + 1, 1};
            }
        }
        laid_.push_back(spot);
    }

    // Scrolls rows 1..24 up by one as a line end on row 24 does; row 25 stays.
    void scroll() {
        con_.screen.row = kScrollBottom;
        con_.screen.col = 1;
        lineEnd(con_);
        auto up = [](Spot& spot) {
            if (spot.row <= kScrollBottom) {
                --spot.row;
            }
        };
        up(start_);
        for (auto& spot : laid_) {
            up(spot);
        }
    }

    Console& con_;
    Spot start_;
    std::vector<Spot> laid_;
};

[[noreturn]] void breakEntry(Console& con, EntryView& view, const LineEdit& edit) {
    view.placeCursor(view.spotOf(edit.text.size(), edit.text.size()));
    discardTypeAhead(con);
    putText(con, "*Break*");
    setCursor(con, platform::CursorShape::Hidden);
    throw Failure(Ending::Break);
}

}  // namespace

std::string lineEntry(Console& con, std::string_view prompt, std::string_view refused) {
    // The prompt runs on over the right edge; it is never moved to a new row first.
    putText(con, prompt);
    EntryView view(con);
    LineEdit edit;
    view.draw(edit);
    for (;;) {
        const Key key = waitKey(con);
        if (!key.extended() &&
            refused.find(static_cast<char>(key.code)) != std::string_view::npos) {
            bell(con);
            continue;
        }
        switch (applyKey(edit, key)) {
            case EditResult::Edited:
                break;
            case EditResult::Bell:
                bell(con);
                break;
            case EditResult::ToggleLabels:
                setLabelLine(con, !con.screen.labelLine);
                break;
            case EditResult::Break:
                view.draw(edit);
                breakEntry(con, view, edit);
            case EditResult::Done: {
                view.draw(edit);
                // Column 1 of the row below the cursor's row.
                lineEnd(con);
                setCursor(con, platform::CursorShape::Hidden);
                return edit.text;
            }
        }
        view.draw(edit);
    }
}

}  // namespace console
