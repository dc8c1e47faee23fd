// The interpreter's command lines where POSIX calls set the scene or read the result: links,
// file modes and other users, a device as the source, a small stack and a full disk (a
// file-size limit).

#include "dos/interpreter.hpp"

#include <grp.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "support/interpreter_fixture.hpp"
#include "support/posix/file_size_limit.hpp"
#include "support/stop_request_reset.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using platform::CommandOutcome;
using testing_support::Case;
using testing_support::hiddenNames;
using testing_support::InterpreterTest;
using testing_support::kCopied;
using testing_support::kListing;
using testing_support::kNoneCopied;
using testing_support::readFile;
using testing_support::writeFile;

// A POSIX disk takes every name as it is: a name in another case is another file (so a copy
// must find the one there, and a rename may change only the case), "NUL" an ordinary name,
// and "*" a character of a name, so a wildcard finds no file.
TEST_F(InterpreterTest, CommandLinesOnADiskThatTakesNamesLiterally) {
    using std::nullopt;
    const Case cases[] = {
        {"copy sysexec.001 c:\\autoexec.bat >nul:",
         "",
         CommandOutcome::Done,
         {{"drive_c/AUTOEXEC.BAT", "@echo off\r\nPATH C:\\DOS\r\n"},
          {"drive_c/autoexec.bat", nullopt}}},
        {"rename mixed.txt MIXED.TXT",
         "",
         CommandOutcome::Done,
         {{"Mixed.Txt", nullopt}, {"MIXED.TXT", "mixed"}}},
        {"copy syscfg.001 NUL:", kCopied, CommandOutcome::Done, {{"NUL", nullopt}}},
        {"copy *.001 c:\\",
         std::string("File not found - *.001\r\n") + kNoneCopied,
         CommandOutcome::Failed,
         {}},
    };
    runCases(cases);
}

TEST_F(InterpreterTest, CopyOverALinkKeepsTheLinkAndTheTargetsMode) {
    fs::create_directory("real");
    writeFile("real/config.sys", "old");
    ::chmod("real/config.sys", 0640);
    fs::remove("drive_c/config.sys");
    fs::create_symlink("../real/config.sys", "drive_c/config.sys");
    EXPECT_EQ(run("copy syscfg.001 c:\\config.sys").output, kCopied);
    EXPECT_TRUE(fs::is_symlink("drive_c/config.sys"));
    EXPECT_EQ(readFile("real/config.sys"), readFile("syscfg.001"));
    struct stat st {};
    ::stat("real/config.sys", &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(InterpreterTest, EnvironmentListingIsOwnerOnly) {
    writeFile("config.000", "stale");
    ::chmod("config.000", 0644);
    EXPECT_EQ(run("set > config.000").outcome, CommandOutcome::Done);
    EXPECT_EQ(readFile("config.000"), kListing);
    struct stat st {};
    ::stat("config.000", &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(run("set >> config.000").outcome, CommandOutcome::Done);
    EXPECT_EQ(readFile("config.000"), std::string(kListing) + kListing);
}

// The status of fn() run in a child process as an ordinary user (nobody, when the test runs
// as root), so that directory permissions bind as they do for a user.
int asOrdinaryUser(const std::function<int()>& fn) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(99);
        }
        ::_exit(fn());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

// Read-only by the mode, so refused for the superuser too.
TEST_F(InterpreterTest, ReadOnlyTargetsAreLeftAlone) {
    ::chmod("drive_c/config.sys", 0444);
    const auto copy = run("copy syscfg.001 c:\\config.sys");
    EXPECT_EQ(copy.output, std::string("Access denied\r\n") + kNoneCopied);
    EXPECT_EQ(copy.outcome, CommandOutcome::WriteFailed);
    EXPECT_EQ(readFile("drive_c/config.sys"), "old config");

    const auto del = run("del c:\\config.sys");
    EXPECT_EQ(del.output, "Access denied\r\n");
    EXPECT_TRUE(fs::exists("drive_c/config.sys"));

    // A directory without write permission: the user cannot create the listing there.
    ::chmod(fs::current_path().c_str(), 0755);
    ::chmod("drive_c", 0555);
    const int refused = asOrdinaryUser([&] {
        const auto redirect = run("set > c:\\env.txt");
        return redirect.output == "File creation error\r\n" &&
                       redirect.outcome == CommandOutcome::WriteFailed
                   ? 0
                   : 1;
    });
    ::chmod("drive_c", 0755);
    EXPECT_EQ(refused, 0);
    EXPECT_FALSE(fs::exists("drive_c/env.txt"));
}

// A copy from a device that never ends stops soon after a request to end the program.
TEST_F(InterpreterTest, ACopyFromADeviceStopsOnRequest) {
    const testing_support::StopRequestReset reset;
    fs::create_symlink("/dev/zero", "zero.sys");
    for (const char* target : {"nul", "c:\\zero.out"}) {
        // The time is taken from the request itself, so a loaded machine's late start of the
        // asking thread does not count against the copy.
        std::chrono::steady_clock::time_point requested;
        // Asked soon, so the copy has written little: a loaded machine that holds back a
        // writer of hundreds of megabytes would otherwise time the kernel, not the copy.
        std::thread asker([&requested] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            requested = std::chrono::steady_clock::now();
            platform::requestStop();
        });
        const auto copy = run(std::string("copy zero.sys ") + target);
        const auto ended = std::chrono::steady_clock::now();
        asker.join();
        platform::clearStop();
        EXPECT_NE(copy.outcome, CommandOutcome::Done) << target;
        EXPECT_LT(ended - requested, std::chrono::milliseconds(100)) << target;
    }
    EXPECT_FALSE(fs::exists("drive_c/zero.out"));
    EXPECT_TRUE(hiddenNames("drive_c").empty());
}

// The copy keeps no large buffer on the stack: it runs on a thread with a 64 KiB stack.
TEST_F(InterpreterTest, ACopyRunsOnASmallStack) {
    writeFile("syscfg.002", std::string(300000, 'c'));
    struct Job {
        InterpreterTest* test;
        platform::CommandResult result;
    } job{this, {}};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 64 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* arg) -> void* {
                      auto* j = static_cast<Job*>(arg);
                      j->result = j->test->run("copy syscfg.002 c:\\config.sys >nul:");
                      return nullptr;
                  },
                  &job),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(job.result.outcome, CommandOutcome::Done);
    EXPECT_EQ(readFile("drive_c/config.sys"), std::string(300000, 'c'));
}

// A file-size limit stands in for a full disk.
TEST_F(InterpreterTest, ACopyThatRunsOutOfSpaceLeavesTheOldTarget) {
    writeFile("sysexec.003", std::string(300000, 'n'));
    const auto copy = [&] {
        const testing_support::FileSizeLimit limit(100000);
        return run("copy sysexec.003 c:\\autoexec.bat");
    }();

    EXPECT_EQ(copy.output, std::string("Insufficient disk space\r\n") + kNoneCopied);
    EXPECT_EQ(copy.outcome, CommandOutcome::WriteFailed);
    EXPECT_EQ(readFile("drive_c/AUTOEXEC.BAT"), "old autoexec");
    EXPECT_TRUE(hiddenNames("drive_c").empty());
}

}  // namespace
