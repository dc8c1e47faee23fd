#pragma once
// The editing keys of a line entry, apart from the screen: what each key does to the text,
// the cursor and the mode.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/keys.hpp"

namespace console {

enum class EntryAction : std::uint8_t {
    Type,   // the key's character at the cursor
    Enter,  // ends the entry
    ToggleInsert,
    Backspace,
    Delete,
    Left,
    Right,  // at the end of the text: appends a blank
    WordLeft,
    WordRight,
    Home,
    End,
    EraseToEnd,
    EraseAll,
    Tab,
    Break,
    ToggleLabels,  // the function-key label line
    Nothing,       // Ctrl+J: only switches back to overwrite mode
    Ignore,        // F1..F10: no effect at all
    Bell,          // a key without a meaning here
};

EntryAction entryAction(platform::Key key);
// Keys that end insert mode before they act.
bool endsInsertMode(EntryAction action);

struct LineEdit {
    std::string text;        // code page 437, at most kLineEntryMax characters
    std::size_t cursor = 0;  // 0-based position in text, 0..text.size()
    bool insert = false;
};

enum class EditResult : std::uint8_t {
    Edited,        // the text, cursor or mode may have changed
    Bell,          // a key without a meaning, or a character that did not fit
    Done,          // Enter
    Break,         // Ctrl+C
    ToggleLabels,  // Ctrl+T
};

// Applies one keystroke to the entry.
EditResult applyKey(LineEdit& edit, platform::Key key);

}  // namespace console
