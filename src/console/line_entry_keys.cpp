/*
 * Turns one keystroke into a change to a LineEdit, without touching the screen. applyKey has
 * entryAction translate the key, through a table for codes below 32 and a list of scan codes for
 * extended keys, then drops insert mode where endsInsertMode says so, and last edits the text and
 * cursor. The result tells the caller what is left to do, such as ringing the bell or ending the
 * entry. All state is in the LineEdit passed in; every edit keeps its cursor within 0..text.size()
 * and stops growing the text at kLineEntryMax.
 */
#include "console/line_entry_keys.hpp"

#include <array>

#include "console/line_entry.hpp"

namespace console {
namespace {

using A = EntryAction;

// Ordinary keystrokes 0..31: the control keys. Codes 32..255 are characters.
constexpr std::array<EntryAction, 32> kControlKeys{
    A::Bell,          // 0: not an ordinary keystroke
    A::Type,          // Ctrl+A
    A::WordLeft,      // Ctrl+B
    A::Break,         // Ctrl+C
    A::Type,          // Ctrl+D
    A::EraseToEnd,    // Ctrl+E
    A::WordRight,     // Ctrl+F
    A::Bell,          // Ctrl+G
    A::Backspace,     // Ctrl+H, Backspace
    A::Tab,           // Ctrl+I, Tab
    A::Nothing,       // Ctrl+J
    A::Home,          // Ctrl+K
    A::Bell,          // Ctrl+L
    A::Enter,         // Ctrl+M, Enter
    A::End,           // Ctrl+N
    A::Type,          // Ctrl+O
    A::Type,          // Ctrl+P
    A::Type,          // Ctrl+Q
    A::ToggleInsert,  // Ctrl+R
    A::Type,          // Ctrl+S
    A::ToggleLabels,  // Ctrl+T
    A::EraseAll,      // Ctrl+U
    A::Type,          // Ctrl+V
    A::Type,          // Ctrl+W
    A::Type,          // Ctrl+X
    A::Type,          // Ctrl+Y
    A::Type,          // Ctrl+Z
    A::EraseAll,      // Esc
    A::Right,         // Ctrl+Backslash
    A::Left,          // Ctrl+]
    A::Bell,          // Ctrl+^
    A::Bell,          // Ctrl+_
};

struct ExtendedKey {
    std::uint8_t scan;
    EntryAction action;
};

// Extended keys with a meaning; every other one sounds the bell.
constexpr std::array kExtendedKeys{
    ExtendedKey{platform::scan::kIns, A::ToggleInsert},
    ExtendedKey{platform::scan::kDel, A::Delete},
    ExtendedKey{platform::scan::kLeft, A::Left},
    ExtendedKey{platform::scan::kRight, A::Right},
    ExtendedKey{platform::scan::kCtrlLeft, A::WordLeft},
    ExtendedKey{platform::scan::kCtrlRight, A::WordRight},
    ExtendedKey{platform::scan::kHome, A::Home},
    ExtendedKey{platform::scan::kEnd, A::End},
    ExtendedKey{platform::scan::kCtrlEnd, A::EraseToEnd},
};

// ASCII letters and digits only, whatever the locale; accented letters of code page 437 separate
// words like blanks do.
bool isWordChar(unsigned char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
}

// i must be below text.size(), so the word loops test the cursor against the text's ends first.
bool isWordAt(const std::string& text, std::size_t i) {
    return isWordChar(static_cast<unsigned char>(text[i]));
}

// Puts one character at the cursor in the entry's mode; false when it does not fit.
bool typeChar(LineEdit& edit, char ch) {
    // Overwriting keeps the length, so it works even in a full text. At the end of the text there
    // is nothing to replace, and overwrite mode appends below instead.
    if (!edit.insert && edit.cursor < edit.text.size()) {
        edit.text[edit.cursor++] = ch;
        return true;
    }
    if (edit.text.size() >= kLineEntryMax) {
        return false;
    }
    edit.text.insert(edit.cursor++, 1, ch);
    return true;
}

}  // namespace

EntryAction entryAction(platform::Key key) {
    if (key.extended()) {
        for (const auto& entry : kExtendedKeys) {
            if (entry.scan == key.scan) {
                return entry.action;
            }
        }
        // Function keys stay silent instead of ringing, and Ignore also leaves insert mode on,
        // unlike Nothing.
        if (key.scan >= platform::scan::kF1 && key.scan <= platform::scan::kF10) {
            return A::Ignore;
        }
        return A::Bell;
    }
    // The size test also guards the table index.
    return key.code < kControlKeys.size() ? kControlKeys[key.code] : A::Type;
}

// ToggleInsert must stay out of this list: with the mode cleared first, the toggle could only ever
// switch it on.
bool endsInsertMode(EntryAction action) {
    switch (action) {
        case A::Enter:
        case A::Break:
        case A::WordLeft:
        case A::WordRight:
        case A::Home:
        case A::End:
        case A::EraseToEnd:
        case A::EraseAll:
        case A::Nothing:
        case A::Left:
        case A::Right:
            return true;
        default:
            return false;
    }
}

EditResult applyKey(LineEdit& edit, platform::Key key) {
    const EntryAction action = entryAction(key);
    if (endsInsertMode(action)) {
        edit.insert = false;
    }
    std::string& text = edit.text;
    std::size_t& cur = edit.cursor;
    switch (action) {
        case A::Type:
            return typeChar(edit, static_cast<char>(key.code)) ? EditResult::Edited
                                                               : EditResult::Bell;
        case A::Enter:
            return EditResult::Done;
        case A::ToggleInsert:
            edit.insert = !edit.insert;
            break;
        case A::Backspace:
            if (cur > 0) {
                text.erase(--cur, 1);
            } else if (!text.empty()) {
                // At position 0 the first character goes instead and the cursor stays: "abc"
                // becomes "bc".
                text.erase(0, 1);
            }
            break;
        case A::Delete:
            if (cur < text.size()) {
                text.erase(cur, 1);
            }
            break;
        case A::Left:
            if (cur > 0) {
                --cur;
            }
            break;
        case A::Right:
            if (cur < text.size()) {
                ++cur;
            } else if (text.size() < kLineEntryMax) {
                text.push_back(' ');
                ++cur;
            } else {
                return EditResult::Bell;
            }
            break;
        case A::WordLeft:
            // Skips separators, then the word before them, to land on a word's first character: in
            // "ab, cd" from 6 to 4, then from 4 to 0.
            while (cur > 0 && !isWordAt(text, cur - 1)) {
                --cur;
            }
            while (cur > 0 && isWordAt(text, cur - 1)) {
                --cur;
            }
            break;
        case A::WordRight:
            // The mirror image stops at the start of the next word, or at the end of the text: in
            // "ab, cd" from 0 over "ab" to 2, then over ", " to 4.
            while (cur < text.size() && isWordAt(text, cur)) {
                ++cur;
            }
            while (cur < text.size() && !isWordAt(text, cur)) {
                ++cur;
            }
            break;
        case A::Home:
            cur = 0;
            break;
        case A::End:
            cur = text.size();
            break;
        case A::EraseToEnd:
            // With the cursor behind the last character this erases nothing; a cursor past
            // text.size() would throw.
            text.erase(cur);
            break;
        case A::EraseAll:
            text.clear();
            cur = 0;
            break;
        case A::Tab: {
            // Blanks up to the next multiple of 8 positions, each typed like a character.
            const std::size_t blanks = 8 - cur % 8;
            // The count is fixed before the loop because typeChar moves cur. From 5 it types 3
            // blanks, from 8 a full 8. Blanks that fitted stay when a later one fails: appending
            // at 254, the first fills the text and the second rings.
            for (std::size_t i = 0; i < blanks; ++i) {
                if (!typeChar(edit, ' ')) {
                    return EditResult::Bell;
                }
            }
            break;
        }
        case A::Break:
            return EditResult::Break;
        case A::ToggleLabels:
            return EditResult::ToggleLabels;
        case A::Nothing:
        case A::Ignore:
            break;
        case A::Bell:
            return EditResult::Bell;
    }
    return EditResult::Edited;
}

}  // namespace console
