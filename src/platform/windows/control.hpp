#pragma once
// The console's control events (Ctrl+C, Ctrl+Break, the window closed, log-off, shut-down),
// taken by one handler for the whole process. Every event but Ctrl+C at the menu asks the
// program to end; where Windows ends the process once the handler returns (the window closed,
// log-off, shut-down), the handler first waits until the program has cleaned up.

#include <windows.h>

namespace platform::windows {

// Installs the handler, once. breaksAsKeys: Ctrl+C is a key for the menu (counted, read by
// takeBreaks) rather than a request to end.
void installControlHandler(bool breaksAsKeys);
// The Ctrl+C presses since the last call.
int takeBreaks();
void dropBreaks();
// True once an event asked the program to end.
bool hangupSeen();
// Signalled by every event: a wait for input or a pause returns at once.
HANDLE wakeEvent();
// The handler, as Windows calls it on a thread of its own.
BOOL WINAPI onControlEvent(DWORD event);
// The scratch files are deleted and the console restored: a handler that waits for it lets
// Windows end the process.
void cleanedUp();

}  // namespace platform::windows
