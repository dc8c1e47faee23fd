#include "support/stop_request_reset.hpp"

#include <gtest/gtest.h>

namespace testing_support {
namespace {

// Every test starts without a request to end: a test whose scripted keys run out ends with a
// hang-up, which notes one for the whole process.
class ClearStopBeforeEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { platform::clearStop(); }
};

const bool kRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ClearStopBeforeEachTest);
    return true;
}();

}  // namespace
}  // namespace testing_support
