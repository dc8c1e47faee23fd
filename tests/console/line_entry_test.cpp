/*
 * Checks the line editor at two levels. The key tests feed keys one by one to applyKey on a bare
 * LineEdit and compare the text, cursor, mode and results, with no console involved. The screen
 * tests queue keys on a fake terminal, place the cursor with locate, run lineEntry and read the
 * cells, the cursor and the held keys back from the console. Keys have to be queued before
 * lineEntry runs, because it reads on until a key ends the entry and throws when the script runs
 * out.
 */
#include "console/line_entry.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/failure.hpp"
#include "console/keyboard.hpp"
#include "console/line_entry_keys.hpp"
#include "console/screen.hpp"
#include "platform/fake/fake_platform.hpp"

namespace {

using console::EditResult;
using console::LineEdit;
using platform::CursorShape;
using platform::Input;
using platform::InputKind;
using platform::Key;

// A key script: characters stand for themselves, "<name>" is a key by its name ("<home>",
// "<ctrl+r>", "<code28>").
std::vector<Key> script(std::string_view text) {
    std::vector<Key> keys;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            const auto close = text.find('>', i + 1);
            const auto name = text.substr(i + 1, close - i - 1);
            const auto key = platform::keyFromName(name);
            if (!key) {
                // ADD_FAILURE records the error without leaving the function, which an ASSERT
                // could not do here because the function returns a value; the keys read so far are
                // handed back.
                ADD_FAILURE() << "unknown key name " << name;
                return keys;
            }
            keys.push_back(*key);
            // Leaves i on the '>', so the loop's own step moves on to the character behind it.
            i = close;
        } else {
            // The cast to an unsigned byte keeps characters above 127 in range: \xe9 becomes 233
            // even where char is signed.
            keys.push_back(platform::ordinary(static_cast<std::uint8_t>(text[i])));
        }
    }
    return keys;
}

// The editor as a script left it. The bells are counted beside it because applyKey reports a bell
// as its result.
struct EditRun {
    LineEdit edit;
    int bells = 0;
};

EditRun run(std::string_view keys) {
    EditRun result;
    for (Key key : script(keys)) {
        // Other results are ignored, so a key that returns ToggleLabels does not stop the script
        // and counts as silent.
        if (console::applyKey(result.edit, key) == EditResult::Bell) {
            ++result.bells;
        }
    }
    return result;
}

// The cursor is an offset into the text: 0 stands before the first character and the text's length
// behind the last. The defaults mean overwrite mode and no bell.
struct KeyCase {
    std::string_view keys;
    std::string text;
    std::size_t cursor;
    bool insert = false;
    int bells = 0;
};

class LineEditKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(LineEditKeys, GiveTextCursorAndMode) {
    const KeyCase& c = GetParam();
    const EditRun r = run(c.keys);
    EXPECT_EQ(r.edit.text, c.text) << c.keys;
    EXPECT_EQ(r.edit.cursor, c.cursor) << c.keys;
    EXPECT_EQ(r.edit.insert, c.insert) << c.keys;
    EXPECT_EQ(r.bells, c.bells) << c.keys;
}

// A final x in many rows makes the mode visible. In "ab<home><ins><right>x" the right arrow
// returns to overwrite and moves to offset 1, so x replaces b and gives "ax"; had insert mode
// lasted, the result would be "axb".
INSTANTIATE_TEST_SUITE_P(
    Table, LineEditKeys,
    ::testing::Values(
        // Overwrite is the starting mode; Ins and Ctrl+R switch to insert.
        KeyCase{"abc<home>x", "xbc", 1}, KeyCase{"abc<home><ins>x", "xabc", 1, true},
        KeyCase{"abc<home><ctrl+r>x", "xabc", 1, true}, KeyCase{"abc<home><ins><ins>x", "xbc", 1},
        // Keys that switch back to overwrite mode before they act.
        KeyCase{"abc<ins><home>x", "xbc", 1}, KeyCase{"abc<ins><ctrl+k>x", "xbc", 1},
        KeyCase{"abc<home><ins><end><left>x", "abx", 3},
        KeyCase{"abc<home><ins><ctrl+n><code29>x", "abx", 3},
        KeyCase{"ab<home><ins><right>x", "ax", 2}, KeyCase{"ab<home><ins><ctrl+j>x", "xb", 1},
        KeyCase{"ab<ins><esc>x", "x", 1}, KeyCase{"abc<home><ins><ctrl+e>x", "x", 1},
        KeyCase{"a b<ins><ctrl+left>x", "a x", 3}, KeyCase{"a b<home><ins><ctrl+f>x", "a x", 3},
        // Keys that leave the mode as it is.
        KeyCase{"abc<home><ins><del>x", "xbc", 1, true}, KeyCase{"abc<ins><bs>x", "abx", 3, true},
        KeyCase{"ab<home><ins><tab>", "        ab", 8, true},
        KeyCase{"ab<home><ins><ctrl+t>x", "xab", 1, true},
        // Right arrow (and Ctrl+Backslash) appends a blank at the end.
        KeyCase{"abc<right>", "abc ", 4}, KeyCase{"abc<code28><code28>", "abc  ", 5},
        KeyCase{"abc<home><right>x", "axc", 2}, KeyCase{"<left>a", "a", 1},
        KeyCase{"ab<code29>x", "ax", 2},
        // Tab: blanks to the next multiple of 8, typed in the current mode.
        KeyCase{"<tab>", "        ", 8}, KeyCase{"abc<tab>", "abc     ", 8},
        KeyCase{"abc<ctrl+i>x", "abc     x", 9}, KeyCase{"abcdefghij<home><tab>", "        ij", 8},
        KeyCase{"abcdefgh<tab>", "abcdefgh        ", 16},
        // Backspace, Del and the erasing keys.
        KeyCase{"abc<home><bs>", "bc", 0}, KeyCase{"abc<bs>", "ab", 2},
        KeyCase{"abc<left><ctrl+h>", "ac", 1}, KeyCase{"<bs>", "", 0},
        KeyCase{"abc<home><del>", "bc", 0}, KeyCase{"abc<del>", "abc", 3},
        KeyCase{"abcdef<home><right><right><ctrl+end>", "ab", 2},
        KeyCase{"abcdef<home><right><ctrl+e>", "a", 1}, KeyCase{"abc<esc>", "", 0},
        KeyCase{"abc<ctrl+u>", "", 0}, KeyCase{"abc<home><end>x", "abcx", 4},
        // Words are runs of letters and digits.
        KeyCase{"one two3 four<ctrl+left>", "one two3 four", 9},
        KeyCase{"one two3 four<ctrl+left><ctrl+b>", "one two3 four", 4},
        KeyCase{"one two3 four<ctrl+left><ctrl+left><ctrl+left><ctrl+left>", "one two3 four", 0},
        KeyCase{"hello<left><left><ctrl+left>", "hello", 0},
        KeyCase{"one, two<home><ctrl+right>", "one, two", 5},
        KeyCase{"one, two<home><ctrl+right><ctrl+f>", "one, two", 8},
        KeyCase{"a-b_c<home><ctrl+right><ctrl+right>", "a-b_c", 4},
        KeyCase{"x=\x82t<home><ctrl+right>", "x=\x82t", 3},
        // Control keys that are characters, and keys that do nothing.
        KeyCase{"<ctrl+a><ctrl+d><ctrl+o><ctrl+z>", "\x01\x04\x0f\x1a", 4},
        KeyCase{"<code24><code25><ctrl+v><ctrl+w><ctrl+p><ctrl+q><ctrl+s>",
                "\x18\x19\x16\x17\x10\x11\x13", 7},
        KeyCase{"ab<f1><f5><f10>", "ab", 2}, KeyCase{"ab<ctrl+t>", "ab", 2},
        // Keys without a meaning sound the bell.
        KeyCase{"ab<up><down><ctrl+home><ctrl+pgdn><ctrl+g><ctrl+l><code30><code31>", "ab", 2,
                false, 8},
        KeyCase{"ab<pgup><pgdn><f11><shift+tab>", "ab", 2, false, 4},
        // Typed characters beyond the text.
        KeyCase{"\xe9\xff", "\xe9\xff", 2}));

// The limit is on length, not on typing: overwriting the first character of a full line still
// works. A Tab after 253 characters asks for three blanks, up to 256; two fit and the third rings
// once.
TEST(LineEditLimit, TheCharacterAfter255SoundsTheBellAndIsDropped) {
    const std::string full(console::kLineEntryMax, 'a');
    struct Case {
        // Owned here, unlike the views in KeyCase, because these scripts are joined at run time
        // and are not literals.
        std::string keys;
        std::string text;
        std::size_t cursor;
        int bells;
    };
    const std::vector<Case> cases = {
        {full + "b", full, 255, 1},
        {full + "<home><ins>b", full, 0, 1},
        {full + "<home>b", "b" + full.substr(1), 1, 0},
        {full + "<right>", full, 255, 1},
        {full.substr(0, 253) + "<tab>", full.substr(0, 253) + "  ", 255, 1},
    };
    for (const Case& c : cases) {
        const EditRun r = run(c.keys);
        // Prints just the tail of the script, where the cases differ. Scripts must have at least
        // 250 characters, since substr throws when it starts beyond the end.
        EXPECT_EQ(r.edit.text, c.text) << c.keys.substr(250);
        EXPECT_EQ(r.edit.cursor, c.cursor) << c.keys.substr(250);
        EXPECT_EQ(r.bells, c.bells) << c.keys.substr(250);
    }
}

TEST(LineEditKeys, EnterAndBreakEndTheEntry) {
    LineEdit edit;
    edit.insert = true;
    EXPECT_EQ(console::applyKey(edit, platform::ordinary(13)), EditResult::Done);
    // Enter also drops insert mode, so an edit that has ended is back in overwrite.
    EXPECT_FALSE(edit.insert);
    EXPECT_EQ(console::applyKey(edit, platform::ordinary(3)), EditResult::Break);
    EXPECT_EQ(console::applyKey(edit, platform::ordinary(20)), EditResult::ToggleLabels);
}

// The entry on the console screen, driven through the fake terminal.
class LineEntryScreen : public ::testing::Test {
  protected:
    // Queues the script on the fake terminal as key inputs; nothing is handled until lineEntry
    // reads them.
    void type(std::string_view keys) {
        std::vector<Input> inputs;
        for (Key key : script(keys)) {
            inputs.push_back(Input{InputKind::Key, key});
        }
        fake.typeKeys(std::move(inputs));
    }

    // Both columns are inclusive and count from 1. Blanks are kept, so a test can show that a cell
    // was blanked or left alone. The cells come from the console's own screen, not from the last
    // frame sent to the terminal.
    std::string row(int r, int from = 1, int to = console::kCols) const {
        std::string out;
        for (int c = from; c <= to; ++c) {
            out += static_cast<char>(con.screen.at(r, c).ch);
        }
        return out;
    }

    // Declared before con, which is built on it: members are constructed in this order and
    // destroyed in reverse.
    platform::FakePlatform fake;
    console::Console con{fake};
};

TEST_F(LineEntryScreen, EnterAloneReturnsEmptyTextAndGoesToTheNextRow) {
    console::locate(con, 14, 36);
    type("<enter>");
    EXPECT_EQ(console::lineEntry(con, "(y/n) "), "");
    EXPECT_EQ(row(14, 36, 41), "(y/n) ");
    EXPECT_EQ(con.screen.row, 15);
    EXPECT_EQ(con.screen.col, 1);
    EXPECT_EQ(con.screen.cursor, CursorShape::Hidden);
}

// Six columns are left from column 75, so "Answer" stays and ": " continues on row 4, with the
// text from column 3. The prompt is not moved down whole, as print would do with text that does
// not fit. The leading blank, comma and quotes come back as typed.
TEST_F(LineEntryScreen, ThePromptRunsOverTheRightEdgeAndTheTextFollowsIt) {
    console::locate(con, 3, 75);
    type(" x, \"q\"<enter>");
    EXPECT_EQ(console::lineEntry(con, "Answer: "), " x, \"q\"");
    EXPECT_EQ(row(3, 75, 80), "Answer");
    EXPECT_EQ(row(4, 1, 10), ":  x, \"q\" ");
    EXPECT_EQ(con.screen.row, 5);
    EXPECT_EQ(con.screen.col, 1);
}

// The prompt ends exactly in column 80. Enter alone must then go to row 4, not skip to row 5; with
// "ab" typed, the text takes row 7 and Enter goes to row 8.
TEST_F(LineEntryScreen, APromptThatFillsTheRowLeavesOneRowForEnter) {
    console::locate(con, 3, 75);
    type("<enter>");
    console::lineEntry(con, "123456");
    EXPECT_EQ(con.screen.row, 4);
    type("ab<enter>");
    console::locate(con, 6, 75);
    EXPECT_EQ(console::lineEntry(con, "123456"), "ab");
    EXPECT_EQ(row(7, 1, 3), "ab ");
    EXPECT_EQ(con.screen.row, 8);
}

TEST_F(LineEntryScreen, TextWrapsAndEnterGoesBelowTheCursorsRow) {
    console::locate(con, 5, 70);
    type("abcdefghijklmno<enter>");
    EXPECT_EQ(console::lineEntry(con, ""), "abcdefghijklmno");
    EXPECT_EQ(row(5, 70, 80), "abcdefghijk");
    EXPECT_EQ(row(6, 1, 5), "lmno ");
    EXPECT_EQ(con.screen.row, 7);

    // With the cursor moved back to the first row, Enter goes to the row below that one.
    console::locate(con, 10, 70);
    // The tail "lmno" still stands on row 11, yet Enter goes there, because the row is counted
    // from the cursor and not from the end of the text.
    type("abcdefghijklmno<home><enter>");
    console::lineEntry(con, "");
    EXPECT_EQ(con.screen.row, 11);
    EXPECT_EQ(con.screen.col, 1);
}

// A row filled to its last column must not open an empty one: Enter leads to row 3, not row 4.
TEST_F(LineEntryScreen, EightyCharactersFromColumnOneTakeOneRow) {
    console::locate(con, 2, 1);
    type(std::string(80, 'w') + "<enter>");
    console::lineEntry(con, "");
    EXPECT_EQ(row(2), std::string(80, 'w'));
    EXPECT_EQ(con.screen.row, 3);
}

TEST_F(LineEntryScreen, CellsTheTextLeavesAreBlanked) {
    console::locate(con, 3, 1);
    console::print(con, "zzzzzzzzzz");
    console::locate(con, 3, 1);
    // The three erased cells turn blank, while the z's from column 7 on, which the entry never
    // reached, must survive.
    type("abcdef<bs><bs><bs><enter>");
    EXPECT_EQ(console::lineEntry(con, ""), "abc");
    EXPECT_EQ(row(3, 1, 10), "abc   zzzz");

    console::locate(con, 8, 78);
    // The text covers two rows, "abc" on row 8 and "def" on row 9, so Esc has to blank cells on
    // both before x is typed.
    type("abcdef<esc>x<enter>");
    EXPECT_EQ(console::lineEntry(con, ""), "x");
    EXPECT_EQ(row(8, 78, 80), "x  ");
    EXPECT_EQ(row(9, 1, 3), "   ");
}

TEST_F(LineEntryScreen, ControlCharactersShowAsTheirGlyphs) {
    console::locate(con, 2, 1);
    type("<ctrl+z><code24>a<enter>");
    // The literal is split because a hex escape takes every hex digit that follows: "\x18a" would
    // be read as one escape.
    EXPECT_EQ(console::lineEntry(con, ""),
              "\x1a\x18"
              "a");
    EXPECT_EQ(row(2, 1, 3),
              "\x1a\x18"
              "a");
}

// Row 24 has room for "012345", which the two scrolls lift to row 22 while "6789" ends on row 23.
// The cursor is left on row 24.
TEST_F(LineEntryScreen, TextPastRow24ScrollsAndRow25Stays) {
    console::locate(con, 1, 1);
    console::print(con, "top");
    console::locate(con, 25, 1);
    console::print(con, "bottom");
    console::locate(con, 24, 75);
    type("0123456789<enter>");
    EXPECT_EQ(console::lineEntry(con, ""), "0123456789");
    // One scroll for the wrap, one more for Enter on row 24.
    EXPECT_EQ(row(22, 75, 80), "012345");
    EXPECT_EQ(row(23, 1, 4), "6789");
    EXPECT_EQ(row(25, 1, 6), "bottom");
    EXPECT_NE(row(1, 1, 3), "top");
    EXPECT_EQ(con.screen.row, 24);
    EXPECT_EQ(con.screen.col, 1);
}

TEST_F(LineEntryScreen, TheCursorShapeShowsTheMode) {
    console::locate(con, 2, 1);
    type("a<ins>");
    // Without an Enter the entry cannot return, so the failure at the end of the script is
    // expected, and the last frame shows the cursor as it stood while waiting.
    EXPECT_THROW(console::lineEntry(con, ""), console::Failure);  // the script runs out
    EXPECT_EQ(fake.lastFrame.cursor, CursorShape::Block);
    EXPECT_EQ(fake.lastFrame.cursorCol, 2);

    console::locate(con, 4, 1);
    // The entry before was left in insert mode; the underline here shows that a new entry starts
    // in overwrite again.
    type("ab<left>");
    EXPECT_THROW(console::lineEntry(con, ""), console::Failure);
    EXPECT_EQ(fake.lastFrame.cursor, CursorShape::Underline);
    EXPECT_EQ(fake.lastFrame.cursorRow, 4);
    EXPECT_EQ(fake.lastFrame.cursorCol, 2);
}

TEST_F(LineEntryScreen, BellsAndLabelLine) {
    console::locate(con, 2, 1);
    type("a<up><ctrl+t>b<enter>");
    EXPECT_EQ(console::lineEntry(con, ""), "ab");
    EXPECT_EQ(fake.bells, 1);
    EXPECT_TRUE(con.screen.labelLine);
    // The label line outlasts the entry that switched it on, so the same key in a second entry
    // switches it off.
    type("<ctrl+t><enter>");
    console::lineEntry(con, "");
    EXPECT_FALSE(con.screen.labelLine);
}

TEST_F(LineEntryScreen, ArmedKeysNeverReachTheEntry) {
    console::arm(con, console::Trap::Left);
    console::arm(con, console::Trap::F3);
    console::locate(con, 2, 1);
    type("ab<left><f3>x<enter>");
    // Had the armed Left moved the cursor, x would have replaced b and given "ax".
    EXPECT_EQ(console::lineEntry(con, ""), "abx");
    ASSERT_EQ(con.keys.queue.size(), 2u);
    EXPECT_EQ(con.keys.queue[0], console::Trap::Left);
}

TEST_F(LineEntryScreen, CtrlCPrintsBreakBehindTheTextAndDropsTypeAhead) {
    console::locate(con, 2, 1);
    type("abc<home><ctrl+c>xyz<enter>");
    try {
        console::lineEntry(con, "> ");
        FAIL() << "no break";
    } catch (const console::Failure& failure) {
        EXPECT_EQ(failure.ending, console::Ending::Break);
    }
    // The cursor was at the start of the text, but the break mark goes behind its end: prompt in
    // columns 1 and 2, text in 3 to 5, mark from 6.
    EXPECT_EQ(row(2, 1, 12), "> abc*Break*");
    // The keys behind Ctrl+C may still be with the terminal or already be read ahead, so both
    // places must be empty.
    EXPECT_EQ(fake.pendingKeys(), 0u);
    EXPECT_TRUE(con.keys.typeAhead.empty());
}

}  // namespace
