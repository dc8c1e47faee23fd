// F10 with a slot file that is a pipe, which only the POSIX platform can make.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "console/console.hpp"
#include "console/failure.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/temp_dir.hpp"
#include "switching/apply.hpp"

namespace {

using testing_support::readFile;
using testing_support::writeFile;

// A slot file that is a pipe is refused before anything is copied.
TEST(ApplyConfiguration, APipeSlotFileIsRefused) {
    testing_support::TempDir dir;
    platform::FakePlatform machine;
    machine.driveCDir = dir.path() / "c";
    std::filesystem::create_directories(machine.driveCDir);
    writeFile(machine.driveCDir / "autoexec.bat", "old autoexec\r\n");
    console::Console con{machine};
    ::mkfifo("syscfg.003", 0600);
    writeFile("sysexec.003", "new autoexec\r\n");
    std::optional<std::string> failure;
    try {
        switching::applyConfiguration(con, 3, "Three");
    } catch (const console::Failure& f) {
        failure = f.message;
    }
    EXPECT_EQ(failure, std::string("Path/File access error"));
    EXPECT_TRUE(machine.commands.empty());
    EXPECT_EQ(readFile(machine.driveCDir / "autoexec.bat"), "old autoexec\r\n");
}

}  // namespace
