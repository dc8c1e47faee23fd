#pragma once
// A switch of drive C as one step. While one is open, a disk that can only be replaced whole
// (a virtual disk, replaced by a new file) collects the start-up files replaced in it and is
// replaced once, by finish(): both files of the pair or neither reach it. On any other drive C
// a switch changes nothing.

#include "platform/files.hpp"

namespace platform {

class DriveCSwitch {
  public:
    DriveCSwitch() noexcept;
    // A switch that was not finished drops what it collected: the disks stay as they were.
    ~DriveCSwitch();
    DriveCSwitch(const DriveCSwitch&) = delete;
    DriveCSwitch& operator=(const DriveCSwitch&) = delete;

    // Puts what the switch collected in place; the first failure, when there is one.
    FileError finish();

  private:
    bool done_ = false;
};

// For the platform: whether a switch is open, and what puts its disks in place (keep) or
// drops what they collected (not keep).
bool driveCSwitchOpen() noexcept;
using DriveCSwitchEnd = FileError (*)(bool keep);
void setDriveCSwitchEnd(DriveCSwitchEnd end) noexcept;

}  // namespace platform
