#include "console/machine_requests.hpp"

#include "console/console.hpp"
#include "console/failure.hpp"

namespace console {

platform::DosPath resolveName(Console& con, std::string_view dosName) {
    return platform::resolveDosName(dosName, con.platform.driveC());
}

void pause(Console& con, int ms) {
    con.platform.pause(ms);
}

platform::EquipmentInfo equipment(Console& con) {
    return con.platform.readEquipment();
}

bool variableNamesIgnoreCase(Console& con) {
    return con.platform.variableNamesIgnoreCase();
}

namespace {

void callWaiting(void* context) {
    auto* const waiting = static_cast<void (**)()>(context);
    if (*waiting != nullptr) {
        (*waiting)();
    }
}

}  // namespace

platform::DriveCLock holdDriveC(Console& con, int waitMs, platform::FileError& error,
                                void (*waiting)()) {
    return platform::DriveCLock::take(con.platform.driveC(), waitMs, error, callWaiting,
                                      static_cast<void*>(&waiting));
}

platform::DriveCLock holdSlots(Console& con, std::string_view name, CallSite where) {
    constexpr int kWaitMs = 10000;  // another run's switch or rewrite takes a moment at most
    platform::FileError error = platform::FileError::None;
    platform::DriveCLock lock =
        platform::DriveCLock::takeToRead(con.platform.driveC(), kWaitMs, error);
    if (error == platform::FileError::Interrupted) {
        throw Failure(Ending::Hangup, where);
    }
    if (!lock.held()) {
        throw fileFailure(error == platform::FileError::None ? platform::FileError::Locked : error,
                          name, where);
    }
    return lock;
}

void removeLeftovers(Console& con) {
    platform::removeLeftoverTemporaries(con.platform.driveC());
    platform::removeLeftoverTemporaries({});
}

void warmRestart(Console& con, std::span<const std::uint8_t, 16> routine, int slot) {
    con.platform.warmRestart(routine, slot);
}

}  // namespace console
