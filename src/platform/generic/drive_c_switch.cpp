/*
 * Counts the DriveCSwitch objects open at once, so that the registered end function runs only for
 * the last one left: with true from its finish(), or with false from its destructor when finish()
 * was not called.
 */
#include "platform/drive_c_switch.hpp"

namespace platform {

namespace {

int openSwitches = 0;
DriveCSwitchEnd switchEnd = nullptr;

FileError endSwitch(bool keep) {
    return switchEnd != nullptr ? switchEnd(keep) : FileError::None;
}

}  // namespace

DriveCSwitch::DriveCSwitch() noexcept {
    ++openSwitches;
}

DriveCSwitch::~DriveCSwitch() {
    if (--openSwitches == 0 && !done_) {
        endSwitch(false);
    }
}

FileError DriveCSwitch::finish() {
    done_ = true;
    return openSwitches == 1 ? endSwitch(true) : FileError::None;
}

bool driveCSwitchOpen() noexcept {
    return openSwitches > 0;
}

void setDriveCSwitchEnd(DriveCSwitchEnd end) noexcept {
    switchEnd = end;
}

}  // namespace platform
