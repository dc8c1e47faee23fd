#pragma once
// A switch that a killed run left begun in drive C, ended whole before a name in drive C is
// looked up (resolveDosName).

#include <filesystem>

namespace platform {

// Once for each drive C in a run, when drive C can be held at once: a run that only reads does
// it too, and says so (removeLeftoverTemporaries). A switch held by a live run is its own, and
// this run's own switches do it under their hold.
void finishBegunSwitch(const std::filesystem::path& driveC);

}  // namespace platform
