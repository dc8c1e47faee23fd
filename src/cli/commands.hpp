#pragma once
// The command-line actions that show no screen. They run the screens' own code on a console
// whose terminal shows nothing.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/options.hpp"
#include "console/console.hpp"
#include "console/failure.hpp"
#include "switching/switch_pair.hpp"

namespace cli {

// A line for standard output: a short head, then a text from a file, kept apart so that a
// long text is never copied to have the head put before it. Both are code page 437.
struct Line {
    std::string head;
    std::string text;

    Line() = default;
    Line(std::string whole) : text(std::move(whole)) {}  // NOLINT(google-explicit-constructor)
    Line(std::string start, std::string rest) : head(std::move(start)), text(std::move(rest)) {}
};

// What an action has to say: lines for standard output and for standard error (code page
// 437, without the program's name), the failure that stopped it (its line is failureLine's,
// which names the directory), and the exit status.
struct Report {
    int status = 0;
    std::vector<Line> out;
    std::vector<std::string> errors;
    std::optional<console::Failure> failure;
};

// The twenty slots. Text: "N  description", with "*" after the number of the slot in force,
// and a last line when drive C's start-up files are in no slot. Tsv: "N<TAB>state<TAB>
// description", the state one of active, saved, partial, empty.
Report listSlots(console::Console& con, ListForm form = ListForm::Text);
// The number of the slot in force alone; status 1 when no slot holds drive C's pair.
Report activeSlot(console::Console& con);
// The first field of c:\config.sys.
Report currentConfiguration(console::Console& con);
// Slot N's two files over the start-up files by F10's own switch, and the warm restart.
// waiting is called once when another run's switch of drive C is waited for.
// outcome, where given, takes the switch's result.
Report applySlot(console::Console& con, int slot, void (*waiting)() = nullptr,
                 switching::SwitchResult* outcome = nullptr);

// Drive C's two start-up files as slot N's pair. Slot files already there are replaced only
// with force.
Report saveSlot(console::Console& con, int slot, bool force);
// Slot N's description (code page 437) in the menu file, rewritten as F3 rewrites it; a menu
// file that is missing or holds no field is begun as twenty lines. The text must be one
// describeRefusal accepts.
Report describeSlot(console::Console& con, int slot, const std::string& text);
// Why the menu file cannot hold text as it is, as its slot's one field; empty when it can.
std::string describeRefusal(const std::string& text);
// Why text is wider than the menu shows in the slot's place (35 characters for slots 1 to 10,
// 31 for 11 to 20); empty when it fits.
std::string describeWidthRefusal(int slot, const std::string& text);
// Slot N's two files.
Report showSlot(console::Console& con, int slot);
// What applying slot N would change on drive C: for each start-up file, a unified diff or a
// line that says it stays the same.
Report diffSlot(console::Console& con, int slot);

}  // namespace cli
