#pragma once
// Why drive C was refused, in words for standard error: noted where the reason is found (the
// mount point of a card, the program that holds a disk, a virtual disk's backing file) and
// printed once the terminal is restored, after the message a copy shows.

#include <string>
#include <vector>

namespace platform {

// Keeps line ("/dev/sdb1 is mounted on /media/card; unmount it first"); a line noted again
// is kept once.
void noteDriveC(std::string line);

// The lines noted so far, in order; the list is empty afterwards.
std::vector<std::string> takeDriveCNotes();

// While one lives, nothing is noted: for a try whose refusal changes nothing the user asked.
class QuietDriveCNotes {
  public:
    QuietDriveCNotes() noexcept;
    ~QuietDriveCNotes();
    QuietDriveCNotes(const QuietDriveCNotes&) = delete;
    QuietDriveCNotes& operator=(const QuietDriveCNotes&) = delete;
};

}  // namespace platform
