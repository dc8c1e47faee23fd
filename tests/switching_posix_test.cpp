// F10 with a slot file that is a pipe, which only the POSIX platform can make.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// F10 as root on a drive C that another user owns, with their link at c:\config.sys: the
// copy is refused, the screen shows the copy's message and the note for standard error says
// why.
TEST(ApplyConfiguration, TheirLinkAtAStartupFileIsRefusedWithItsReason) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root: the link must belong to another user";
    }
    testing_support::TempDir dir;
    platform::FakePlatform machine;
    machine.driveCDir = dir.path() / "c";
    std::filesystem::create_directories(machine.driveCDir);
    ASSERT_EQ(::chown(machine.driveCDir.c_str(), 65534, 65534), 0);
    writeFile("victim", "precious");
    const auto link = machine.driveCDir / "config.sys";
    std::filesystem::create_symlink(dir.path() / "victim", link);
    ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
    writeFile("syscfg.003", "new config\r\n");
    writeFile("sysexec.003", "new autoexec\r\n");
    console::Console con{machine};
    const console::AfterAction after = switching::applyConfiguration(con, 3, "Three");
    EXPECT_EQ(after.exitStatus, 1);
    EXPECT_EQ(readFile("victim"), "precious");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(con.notes, std::vector<std::string>{
                             "c:\\config.sys: a link owned by another user is not followed"});
}

}  // namespace
