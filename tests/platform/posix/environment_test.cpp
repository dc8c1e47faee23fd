#include "platform/posix/environment.hpp"

#include <gtest/gtest.h>

namespace {

TEST(PosixEnvironment, SearchPathTakesTheInterpretersSeparatorAndTextBecomesCodePage437) {
    EXPECT_EQ(platform::posix::interpreterEntry("PATH=/usr/local/bin:/usr/bin:/bin"),
              "PATH=/usr/local/bin;/usr/bin;/bin");
    EXPECT_EQ(platform::posix::interpreterEntry("PATH="), "PATH=");
    // A search path already in the interpreter's form, drive letters included, stays as it is.
    EXPECT_EQ(platform::posix::interpreterEntry("PATH=C:\\DOS"), "PATH=C:\\DOS");
    EXPECT_EQ(platform::posix::interpreterEntry("PATH=C:\\DOS;D:\\BIN"), "PATH=C:\\DOS;D:\\BIN");
    EXPECT_EQ(platform::posix::interpreterEntry("PATH=C:\\DOS:/usr/bin"), "PATH=C:\\DOS;/usr/bin");
    // Only the search path itself: other lists and names that merely begin alike are kept.
    EXPECT_EQ(platform::posix::interpreterEntry("MANPATH=/a:/b"), "MANPATH=/a:/b");
    EXPECT_EQ(platform::posix::interpreterEntry("PATHEXT=a:b"), "PATHEXT=a:b");
    EXPECT_EQ(platform::posix::interpreterEntry("NAME=caf\xc3\xa9"), "NAME=caf\x82");
}

}  // namespace
