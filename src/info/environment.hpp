#pragma once

namespace console {
struct Console;
}  // namespace console

namespace info {

// The F2 action: the environment on one screen, until a key is pressed.
void showEnvironment(console::Console& con);

}  // namespace info
