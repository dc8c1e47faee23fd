#pragma once

namespace console {
struct Console;
}  // namespace console

namespace info {

// The F4 action: the equipment summary with its animation, until a key is pressed.
void showEquipment(console::Console& con);

}  // namespace info
