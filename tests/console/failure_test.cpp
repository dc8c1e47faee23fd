#include "console/failure.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace {

using console::CallSite;

TEST(FailureAddress, TellsFailureSitesApart) {
    const std::string a =
        console::failureAddress(CallSite::here("/build/src/info/environment.cpp", 40));
    const std::string b =
        console::failureAddress(CallSite::here("/build/src/platform/posix/environment.cpp", 40));
    const std::string c =
        console::failureAddress(CallSite::here("/build/src/info/environment.cpp", 41));
    EXPECT_TRUE(std::regex_match(a, std::regex("[0-9A-F]{4}:[0-9A-F]{4}"))) << a;
    EXPECT_NE(a, b);  // one name in two folders
    EXPECT_NE(a, c);  // two lines of one file
    EXPECT_EQ(a.substr(0, 4), c.substr(0, 4));
    // Where the tree was built does not matter.
    EXPECT_EQ(a,
              console::failureAddress(CallSite::here("/elsewhere/src/info/environment.cpp", 40)));
    EXPECT_EQ(c.substr(5), "0029");
}

}  // namespace
