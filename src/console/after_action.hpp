#pragma once
// What follows an action of the main menu: back to a rebuilt menu, or the end of the program.

namespace console {

struct AfterAction {
    bool ends = false;
    int exitStatus = 0;
};

constexpr AfterAction kBackToMenu{};
constexpr AfterAction endProgram(int status) {
    return AfterAction{true, status};
}

}  // namespace console
