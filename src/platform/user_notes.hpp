#pragma once
// Lines for the user that say more than a file error can: which program holds a disk image,
// which tool is missing, how to repair a damaged disk. The platform notes them where it finds
// the cause; the program prints them on standard error once the terminal is restored.

#include <string>
#include <vector>

namespace platform {

// Keeps line (without "bootmenu: " and without a line end); a line noted twice is kept once.
void noteForUser(std::string line);
// The lines noted so far, in order; the list is empty afterwards.
std::vector<std::string> takeNotesForUser();

// While one lives, nothing is noted: for a try whose refusal changes nothing the user asked
// (reading a disk that another program uses).
class UserNotesMuted {
  public:
    UserNotesMuted() noexcept;
    ~UserNotesMuted();
    UserNotesMuted(const UserNotesMuted&) = delete;
    UserNotesMuted& operator=(const UserNotesMuted&) = delete;
};

}  // namespace platform
