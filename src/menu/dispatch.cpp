/*
 * Turns key events into menu moves and actions. menuDispatch highlights the selection, arms the
 * keys and waits; arrows go through move and keep the loop running, while function keys return
 * what the caller is to do next. In the shared MenuState, selected is the slot the user is on and
 * highlighted the entry last drawn in highlight colours, so that a move knows which one to
 * restore.
 */
#include "menu/dispatch.hpp"

#include "console/colours.hpp"
#include "console/console.hpp"
#include "console/keyboard.hpp"
#include "console/screen.hpp"
#include "info/environment.hpp"
#include "info/equipment.hpp"
#include "maintain/edit_description.hpp"
#include "menu/main_menu.hpp"
#include "switching/apply.hpp"
#include "switching/quit_report.hpp"

namespace menu {

namespace colour = console::colour;
namespace {

using console::Trap;

void move(console::Console& con, MenuState& menu, Trap trap) {
    menu.selected = moveTarget(trap, menu.selected);
    // At an edge, Left or Right gives back the same slot, and its row then needs no drawing in
    // normal colours.
    if (menu.selected != menu.highlighted) {
        drawMenuEntry(con, menu, menu.highlighted, kNormalEntry);
    }
    highlight(con, menu);
}

}  // namespace

// Up and Down wrap round: 1 goes up to 20, and 20 down to 1. Left and Right jump ten slots, to the
// same row of the other column: 4 goes right to 14, but 14 stays, since 24 is past the last slot.
int moveTarget(Trap trap, int slot) {
    switch (trap) {
        case Trap::Up:
            return slot - 1 < 1 ? slots::kSlotCount : slot - 1;
        case Trap::Down:
            return slot + 1 > slots::kSlotCount ? 1 : slot + 1;
        case Trap::Left:
            return slot - 10 < 1 ? slot : slot - 10;
        case Trap::Right:
            return slot + 10 > slots::kSlotCount ? slot : slot + 10;
        default:
            return slot;
    }
}

void highlight(console::Console& con, MenuState& menu) {
    drawMenuEntry(con, menu, menu.selected, kHighlightEntry);
    console::setColours(con, colour::kBlue, colour::kBlue);
    menu.highlighted = menu.selected;
}

console::AfterAction menuDispatch(console::Console& con, MenuState& menu) {
    // buildMainMenu resets selected but not highlighted; this makes them agree before a move reads
    // highlighted.
    highlight(con, menu);
    for (Trap trap : console::kTrapOrder) {
        console::arm(con, trap);
    }
    for (;;) {
        const Trap trap = console::waitEvent(con);
        switch (trap) {
            case Trap::F1:
                return switching::quitWithReport(con);
            case Trap::F2:
                info::showEnvironment(con);
                return console::kBackToMenu;
            case Trap::F3:
                if (maintain::confirmMenuEdit(con, menu.selected) == maintain::EditOutcome::Quit) {
                    return switching::quitWithReport(con);
                }
                return console::kBackToMenu;
            case Trap::F4:
                info::showEquipment(con);
                return console::kBackToMenu;
            case Trap::F10:
                // The keys are disarmed before the configuration is applied; the other cases here
                // leave them armed.
                for (Trap each : console::kTrapOrder) {
                    console::disarm(con, each);
                }
                return switching::applyConfiguration(
                    con, menu.selected, menu.entries[static_cast<std::size_t>(menu.selected)]);
            case Trap::Up:
            case Trap::Left:
            case Trap::Right:
            case Trap::Down:
                move(con, menu, trap);
                break;
        }
    }
}

}  // namespace menu
