#include "maintain/edit_description.hpp"

#include <string>
#include <string_view>

#include "console/colours.hpp"
#include "console/console.hpp"
#include "console/failure.hpp"
#include "console/line_entry.hpp"
#include "console/machine_requests.hpp"
#include "console/screen.hpp"
#include "console/text_file.hpp"
#include "maintain/menu_draft.hpp"
#include "maintain/startup_file.hpp"
#include "slots/slots.hpp"

namespace maintain {

namespace colour = console::colour;
namespace {

using console::End;

bool isYes(std::string_view answer) {
    return answer == "Y" || answer == "y";
}
bool isNo(std::string_view answer) {
    return answer == "N" || answer == "n";
}

// The room for the new text: a right arrow, 27 blanks and a left arrow.
const std::string kArrowLine = "\x1a" + std::string(27, ' ') + "\x1b";

void editSlot(console::Console& con, int slot);

// The draft as this run wrote it: a failure removes it while it is still this run's, never
// one that another run editing the menu wrote meanwhile.
platform::FileStamp& ownDraft() {
    static platform::FileStamp written;
    return written;
}

// Runs step; when it fails, the draft it wrote does not outlive it.
template <typename Step>
auto withoutDraftOnFailure(console::Console& con, Step step) {
    try {
        return step();
    } catch (...) {
        console::abandonFiles(con);
        if (ownDraft().exists && console::stampOf(con, kDraftFile) == ownDraft()) {
            console::removeScratch(con, kDraftFile);
        }
        ownDraft() = {};
        throw;
    }
}

EditOutcome confirmEdit(console::Console& con, int slot) {
    console::clearScreen(con);
    console::setColours(con, colour::kYellow, colour::kBlue);
    console::centreLine(con, 12, " Are You sure you want to reconfigure the Menu? ", End::Line);
    console::locate(con, 14, 36);
    const std::string answer = console::lineEntry(con, "(y/n) ");
    if (isNo(answer)) {
        return EditOutcome::Quit;
    }
    if (isYes(answer)) {
        editSlotEntry(con, slot);
    }
    return EditOutcome::BackToMenu;
}

}  // namespace

EditOutcome confirmMenuEdit(console::Console& con, int slot) {
    return withoutDraftOnFailure(con, [&] { return confirmEdit(con, slot); });
}

void editSlotEntry(console::Console& con, int slot) {
    withoutDraftOnFailure(con, [&] { editSlot(con, slot); });
}

namespace {

// Said on standard error, so the text typed is not lost without a word; control codes as
// blanks, so nothing typed can steer the terminal.
void noteUnsaved(console::Console& con, int slot, std::string_view replacement) {
    std::string shown(replacement);
    for (char& c : shown) {
        const auto code = static_cast<unsigned char>(c);
        c = code < 32 || code == 127 ? ' ' : c;
    }
    con.notes.push_back("the description typed for slot " + std::to_string(slot) +
                        " was not saved: " + shown);
}

void editSlot(console::Console& con, int slot) {
    console::setColours(con, colour::kWhite, colour::kBlue);
    console::clearScreen(con);
    const std::string_view word = slots::ordinalWord(slot);
    const std::string configFile = slots::configFileName(slot);
    const std::string batchFile = slots::batchFileName(slot);

    const std::string current = readSlotDescription(con, slot);
    console::locate(con, 10, 10);
    console::print(con, "Your ");
    console::print(con, word);
    console::print(con, " selection reads . . . ");
    console::setColours(con, colour::kWhite, colour::kBlack);
    console::print(con, '"' + current + '"', End::Line);
    console::setColours(con, colour::kWhite, colour::kBlue);

    console::locate(con, 14, 24);
    // Only "Y" or "y" goes on: any other answer writes nothing, since there is no new text.
    if (!isYes(console::lineEntry(con, "Do you want to change it?  y/[n]"))) {
        return;
    }
    console::locate(con, 15, 24);
    console::print(con, "add reconfiguration between the arrows", End::Line);
    console::locate(con, 17, 24);
    console::print(con, kArrowLine, End::Line);
    console::locate(con, 18, 25);
    console::setColours(con, colour::kWhite, colour::kBlack);
    // A Ctrl-Z would end the menu file for its reader: it is refused as it is typed.
    const std::string replacement = console::lineEntry(con, "", "\x1a");

    // The draft is written whole now, so that a full disk or a menu file that cannot be
    // replaced shows before the reviews rather than after them.
    console::requireReplaceable(con, slots::kMenuFileName);
    // The menu as the draft is made from it, and the draft as this run wrote it: another run
    // editing the same menu meanwhile must not be undone, nor its draft installed by this one.
    // Written under the slot directory's lock, so no other writer is halfway through either.
    platform::FileStamp menuRead;
    // Held up to the install: another run's F3 meanwhile refuses rather than write its draft
    // over this one's.
    platform::DraftHold draft;
    {
        const platform::DriveCLock lock = console::holdSlots(con, kDraftFile);
        platform::FileError error = platform::FileError::None;
        draft = platform::DraftHold::take(error);
        if (!draft.held()) {
            if (error == platform::FileError::Locked) {
                noteUnsaved(con, slot, replacement);
                con.notes.push_back(std::string(kDraftFile) +
                                    " is the draft of another run's edit of the menu");
                throw console::Failure(console::message::kChangedMeanwhile, kDraftFile);
            }
            throw console::fileFailure(error, kDraftFile);
        }
        menuRead = console::stampOf(con, slots::kMenuFileName);
        writeMenuDraft(con, slot, replacement);
        console::closeFiles(con, {kMenuNumber, kDraftNumber});
        ownDraft() = console::stampOf(con, kDraftFile);
    }
    const platform::FileStamp draftWritten = ownDraft();
    reviewStartupFile(con, configFile, StartupFileForm::DeviceConfig);
    reviewStartupFile(con, batchFile, StartupFileForm::StartupBatch);
    // The finished draft takes the menu file's place in one step: there is never a moment
    // without a menu file.
    const bool installed =
        console::replaceIfUnchanged(con, kDraftFile, draftWritten, slots::kMenuFileName, menuRead);
    if (installed) {
        ownDraft() = {};
    } else {
        noteUnsaved(con, slot, replacement);
        throw console::Failure(console::message::kChangedMeanwhile, slots::kMenuFileName);
    }
}

}  // namespace

}  // namespace maintain
