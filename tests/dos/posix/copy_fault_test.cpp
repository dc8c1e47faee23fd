// A copy over a start-up file killed part way: the file is the old one or the new one.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "dos/interpreter.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing_support::readFile;
using testing_support::writeFile;

constexpr const char* kCommand = "copy big.dat c:\\target.bat >nul:";

// Temporary files a killed copy left in dir; removes them and says whether there were any.
bool removeLeftovers(const fs::path& dir) {
    const auto leftovers = testing_support::hiddenNames(dir);
    for (const auto& name : leftovers) {
        fs::remove(dir / name);
    }
    return !leftovers.empty();
}

// The copy runs in a forked child so that it can be killed without ending the test. The child
// leaves through _exit, which keeps it from returning into the test runner or flushing output
// buffers inherited from the parent. Its status is 0 only for a finished copy.
pid_t startCopy() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const auto result = platform::interpret(kCommand, {"drive_c", {}});
        ::_exit(result.outcome == platform::CommandOutcome::Done ? 0 : 1);
    }
    return pid;
}

class CopyFaultTest : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
};

TEST_F(CopyFaultTest, AKilledCopyLeavesTheOldOrTheNewFile) {
    std::string newBytes(32 << 20, '\0');
    for (std::size_t i = 0; i < newBytes.size(); ++i) {
        // The pattern shifts by one with every 4096 bytes, so neighbouring blocks differ: byte 0
        // is 0 and byte 4096 is 1.
        newBytes[i] = static_cast<char>((i * 131 + i / 4096) & 0xff);
    }
    const std::string oldBytes(1 << 20, 'o');
    fs::create_directory("drive_c");
    writeFile("big.dat", newBytes);
    writeFile("drive_c/target.bat", oldBytes);

    // One whole copy, to place the kills across the time a copy takes.
    const auto start = Clock::now();
    const pid_t whole = startCopy();
    ASSERT_GT(whole, 0);
    int status = 0;
    ::waitpid(whole, &status, 0);
    const auto took = Clock::now() - start;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(readFile("drive_c/target.bat"), newBytes);

    constexpr int kRounds = 14;
    int killedMidCopy = 0;
    for (int round = 0; round < kRounds; ++round) {
        writeFile("drive_c/target.bat", oldBytes);
        const pid_t pid = startCopy();
        ASSERT_GT(pid, 0);
        // Round 0 kills at once, round 12 after the full measured time and round 13 a twelfth
        // later, so the kills cover the whole copy and a little beyond.
        std::this_thread::sleep_for(took * round / (kRounds - 2));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);

        // The child has been waited for, so nothing writes to the target any more.
        const std::string got = readFile("drive_c/target.bat");
        ASSERT_TRUE(got == oldBytes || got == newBytes)
            << "round " << round << ": " << got.size() << " bytes, neither old nor new";
        // A leftover means that the kill came before the new file took the target's place, so the
        // old content must still be there.
        if (removeLeftovers("drive_c")) {
            ++killedMidCopy;
            EXPECT_EQ(got, oldBytes) << "round " << round;
        }
    }
    // If no kill hit a copy in progress, the rounds above would pass without having tested an
    // interruption.
    EXPECT_GT(killedMidCopy, 0) << "no kill landed while the copy was writing";
}

}  // namespace
