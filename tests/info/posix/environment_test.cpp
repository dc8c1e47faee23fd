// F2 under a file-size limit, which only the POSIX platform sets.

#include "info/environment.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "console/console.hpp"
#include "console/failure.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/posix/file_size_limit.hpp"
#include "support/temp_dir.hpp"

namespace {

// A full disk while the path list is written, after the listing was: both go.
TEST(EnvironmentViewer, AFullDiskOnThePathListLeavesNoScratchFile) {
    testing_support::TempDir dir;
    platform::FakePlatform machine;
    console::Console con{machine};
    // Each ";" of the path is one byte in the listing and a line end of two in the path list.
    machine.env = {"PATH=" + std::string(3000, ';')};
    machine.type("enter");
    std::optional<std::string> failure;
    {
        const testing_support::FileSizeLimit limit(4500);
        try {
            info::showEnvironment(con);
        } catch (const console::Failure& f) {
            failure = f.message;
        }
    }
    EXPECT_EQ(failure, std::string("Disk full"));
    EXPECT_FALSE(std::filesystem::exists("config.000"));
    EXPECT_FALSE(std::filesystem::exists("chartemp.000"));
    EXPECT_TRUE(testing_support::hiddenNames(".").empty());
}

}  // namespace
