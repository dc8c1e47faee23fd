// F10 with a slot file that is a pipe and with drive C held by another run's switch, which
// only the POSIX platform can make.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "console/failure.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/stop_request.hpp"
#include "support/posix/other_run.hpp"
#include "support/stop_request_reset.hpp"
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
    EXPECT_EQ(con.notes, (std::vector<std::string>{
                             "c:\\config.sys: a link owned by another user is not followed",
                             "c:\\config.sys: Access denied; drive C was not changed"}));
}

// A slot file swapped for a pipe after the check above, its writer held open: the copy finds
// it on the descriptor it opened and stops at once, naming it; drive C keeps the old pair.
class SwappedForAPipe : public platform::FakePlatform {
  public:
    platform::CommandResult runStagedCommand(std::string_view line,
                                             platform::StagedFiles& staged) override {
        if (line.find("syscfg.003") != std::string_view::npos) {
            std::filesystem::remove("syscfg.003");
            ::mkfifo("syscfg.003", 0600);
            writer_ = ::open("syscfg.003", O_RDWR | O_CLOEXEC);  // a writer that never writes
        }
        return FakePlatform::runStagedCommand(line, staged);
    }
    ~SwappedForAPipe() override {
        if (writer_ >= 0) {
            ::close(writer_);
        }
    }

  private:
    int writer_ = -1;
};

TEST(ApplyConfiguration, ASlotFileSwappedForAPipeIsNamedAndChangesNothing) {
    testing_support::TempDir dir;
    SwappedForAPipe machine;
    machine.driveCDir = dir.path() / "c";
    std::filesystem::create_directories(machine.driveCDir);
    writeFile(machine.driveCDir / "autoexec.bat", "old autoexec\r\n");
    writeFile(machine.driveCDir / "config.sys", "old config\r\n");
    writeFile("sysexec.003", "new autoexec\r\n");
    writeFile("syscfg.003", "new config\r\n");
    console::Console con{machine};
    const auto after = switching::applyConfiguration(con, 3, "Three");
    EXPECT_EQ(after.exitStatus, 1);
    EXPECT_EQ(con.notes, std::vector<std::string>{
                             "syscfg.003: Access denied - not a file but a pipe or a device; drive "
                             "C was not changed"});
    EXPECT_EQ(readFile(machine.driveCDir / "autoexec.bat"), "old autoexec\r\n");
    EXPECT_EQ(readFile(machine.driveCDir / "config.sys"), "old config\r\n");
    EXPECT_TRUE(testing_support::hiddenNames(machine.driveCDir).empty());
    EXPECT_FALSE(machine.restartRoutine.has_value());
}

// Another run's switch holds drive C: this one waits, says so once, and a request to end
// during the wait is seen within a step of it (50 ms), leaving drive C as it was.
TEST(ApplyConfiguration, ARequestToEndWhileWaitingForAnotherSwitchEndsIt) {
    const testing_support::StopRequestReset reset;
    testing_support::TempDir dir;
    platform::FakePlatform machine;
    machine.driveCDir = dir.path() / "c";
    std::filesystem::create_directories(machine.driveCDir);
    writeFile(machine.driveCDir / "autoexec.bat", "old autoexec\r\n");
    writeFile("sysexec.004", "new autoexec\r\n");
    std::optional<testing_support::OtherRunHolds> other(std::in_place, machine.driveCDir);
    ASSERT_TRUE(other->held());
    static std::chrono::steady_clock::time_point asked;
    static int notices = 0;
    notices = 0;
    console::Console con{machine};
    std::optional<console::Ending> ending;
    try {
        switching::copySlotAndRestart(con, 4, "Four", [] {
            ++notices;
            asked = std::chrono::steady_clock::now();
            platform::requestStop();
        });
    } catch (const console::Failure& failure) {
        ending = failure.ending;
    }
    const auto took = std::chrono::steady_clock::now() - asked;
    other.reset();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(ending, console::Ending::Hangup);
    EXPECT_LT(took,
              std::chrono::milliseconds(500));  // one 50 ms step, with room for a slow machine
    EXPECT_EQ(con.notes, std::vector<std::string>{"asked to end; drive C was not changed"});
    EXPECT_EQ(readFile(machine.driveCDir / "autoexec.bat"), "old autoexec\r\n");
    EXPECT_TRUE(machine.commands.empty());
}

}  // namespace
