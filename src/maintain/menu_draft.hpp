#pragma once
// The menu file as the F3 edit reads and rewrites it: the slot's current description, and the
// draft that holds the new copy until it replaces the menu file.

#include <cstdint>
#include <string>
#include <string_view>

namespace console {
struct Console;
}  // namespace console

namespace maintain {

constexpr std::string_view kDraftFile = "bootmenu.tmp";
constexpr int kMenuNumber = 1;
constexpr int kDraftNumber = 2;

// The slot's field of the menu file; empty when the file has fewer fields than the slot.
std::string readSlotDescription(console::Console& con, int slot);

// A description as one line of the menu file, so that it reads back as one field. Plain as
// it stands, except a text that the field reader would split or change: one with a comma or a
// line break, or one that begins with a double quote, is enclosed in double quotes, and a
// double quote inside it (which an enclosed field cannot hold) becomes an apostrophe. A
// Ctrl-Z, which would end the file for the reader, is left out.
std::string menuLine(std::string_view text);

// Where the new copy of the menu goes: the draft file, or the menu file itself, whose new
// content replaces it in one step when number 2 closes.
enum class DraftInto : std::uint8_t { DraftFile, MenuFile };

// Opens the menu file (number 1) and the draft (number 2) and copies the menu field by field
// into the draft, one per line, with the replacement in the slot's place. A menu file with
// fewer fields than the slot is extended with empty lines up to it. Both stay open.
void writeMenuDraft(console::Console& con, int slot, std::string_view replacement,
                    DraftInto into = DraftInto::DraftFile);

}  // namespace maintain
