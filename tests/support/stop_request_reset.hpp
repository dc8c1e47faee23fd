#pragma once
// Forgets a request to end the program when a test that made one ends, on every way out.

#include "platform/stop_request.hpp"

namespace testing_support {

struct StopRequestReset {
    StopRequestReset() { platform::clearStop(); }
    ~StopRequestReset() { platform::clearStop(); }
    StopRequestReset(const StopRequestReset&) = delete;
    StopRequestReset& operator=(const StopRequestReset&) = delete;
};

}  // namespace testing_support
