#include <gtest/gtest.h>

#include "platform/posix/environment.hpp"

namespace {

TEST(PosixEnvironment, SearchPathTakesTheInterpretersSeparatorAndTextBecomesCodePage437) {
    EXPECT_EQ(platform::posix::interpreterEntry("PATH=/usr/local/bin:/usr/bin:/bin"),
              "PATH=/usr/local/bin;/usr/bin;/bin");
    EXPECT_EQ(platform::posix::interpreterEntry("PATH="), "PATH=");
    // Only the search path itself: other lists and names that merely begin alike are kept.
    EXPECT_EQ(platform::posix::interpreterEntry("MANPATH=/a:/b"), "MANPATH=/a:/b");
    EXPECT_EQ(platform::posix::interpreterEntry("PATHEXT=a:b"), "PATHEXT=a:b");
    EXPECT_EQ(platform::posix::interpreterEntry("NAME=caf\xc3\xa9"), "NAME=caf\x82");
}

}  // namespace
