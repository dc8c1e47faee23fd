#include "dos/interpreter.hpp"

#include <grp.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/posix/file_size_limit.hpp"
#include "support/stop_request_reset.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using platform::CommandOutcome;
using testing_support::hiddenNames;
using testing_support::readFile;
using testing_support::readFileIfPresent;
using testing_support::writeFile;

constexpr const char* kCopied = "        1 file(s) copied\r\n";
constexpr const char* kNoneCopied = "        0 file(s) copied\r\n";
const std::vector<std::string> kEnvironment{"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS;C:\\",
                                            "PROMPT=$p$g", "EMPTY="};
constexpr const char* kListing =
    "COMSPEC=C:\\COMMAND.COM\r\nPATH=C:\\DOS;C:\\\r\nPROMPT=$p$g\r\nEMPTY=\r\n";

class InterpreterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.emplace();
        fs::create_directories("drive_c/Dos");
        writeFile("sysexec.001", "@echo off\r\nPATH C:\\DOS\r\n");
        writeFile("syscfg.001", "FILES=30\r\nBUFFERS=20\r\n\x1a");
        writeFile("drive_c/AUTOEXEC.BAT", "old autoexec");
        writeFile("drive_c/config.sys", "old config");
        writeFile("bootmenu.tmp", "new menu");
        writeFile("bootmenu.da$", "old menu");
        writeFile("chartemp.000", "scratch");
        writeFile("Mixed.Txt", "mixed");
    }
    void TearDown() override { dir_.reset(); }

  public:
    platform::CommandResult run(std::string_view line) {
        return platform::interpret(line, context_);
    }

  protected:
    // Optional so that a test can start again in a fresh directory.
    std::optional<testing_support::TempDir> dir_;
    platform::InterpreterContext context_{"drive_c", kEnvironment};
};

struct Case {
    const char* line;
    std::string output;
    CommandOutcome outcome;
    // Files afterwards: their content, or nullopt for a file that must not exist.
    std::vector<std::pair<const char*, std::optional<std::string>>> files;
};

TEST_F(InterpreterTest, CommandLines) {
    const std::string autoexec = "@echo off\r\nPATH C:\\DOS\r\n";
    const std::string config = "FILES=30\r\nBUFFERS=20\r\n\x1a";
    const std::string missing = std::string("File not found - syscfg.004\r\n") + kNoneCopied;
    using std::nullopt;
    const Case cases[] = {
        // The command lines the program runs.
        {"copy sysexec.001 c:\\autoexec.bat >nul:",
         "",
         CommandOutcome::Done,
         {{"drive_c/AUTOEXEC.BAT", autoexec}, {"drive_c/autoexec.bat", nullopt}}},
        {"copy syscfg.001 c:\\config.sys >nul:",
         "",
         CommandOutcome::Done,
         {{"drive_c/config.sys", config}}},
        {"copy syscfg.004 c:\\config.sys >nul:",
         "",
         CommandOutcome::Failed,
         {{"drive_c/config.sys", "old config"}}},
        {"set > config.000", "", CommandOutcome::Done, {{"config.000", kListing}}},
        {"del chartemp.000", "", CommandOutcome::Done, {{"chartemp.000", nullopt}}},
        {"del config.000", "File not found\r\n", CommandOutcome::Failed, {}},
        {"del bootmenu.da$", "", CommandOutcome::Done, {{"bootmenu.da$", nullopt}}},
        {"ren bootmenu.tmp bootmenu.da$",
         "Duplicate file name or file not found\r\n",
         CommandOutcome::Failed,
         {{"bootmenu.tmp", "new menu"}, {"bootmenu.da$", "old menu"}}},

        // Ordinary forms of copy.
        {"copy syscfg.001 c:\\config.sys",
         kCopied,
         CommandOutcome::Done,
         {{"drive_c/config.sys", config}}},
        {"COPY SYSCFG.001 C:\\CONFIG.SYS > NUL:",
         "",
         CommandOutcome::Done,
         {{"drive_c/config.sys", config}}},
        {"copy syscfg.001 c:\\config.sys>nul",
         "",
         CommandOutcome::Done,
         {{"drive_c/config.sys", config}}},
        {"copy /b syscfg.001 c:\\config.sys > nul",
         "",
         CommandOutcome::Done,
         {{"drive_c/config.sys", config}}},
        {"copy syscfg.004 c:\\config.sys",
         missing,
         CommandOutcome::Failed,
         {{"drive_c/config.sys", "old config"}}},
        {"copy syscfg.001 c:\\", kCopied, CommandOutcome::Done, {{"drive_c/syscfg.001", config}}},
        {"copy syscfg.001 C:\\DOS",
         kCopied,
         CommandOutcome::Done,
         {{"drive_c/Dos/syscfg.001", config}}},
        {"copy c:config.sys", kCopied, CommandOutcome::Done, {{"config.sys", "old config"}}},
        {"copy syscfg.001 SYSCFG.001",
         std::string("File cannot be copied onto itself\r\n") + kNoneCopied,
         CommandOutcome::Failed,
         {{"syscfg.001", config}}},
        {"copy syscfg.001 c:\\nodir\\config.sys",
         std::string("Path not found\r\n") + kNoneCopied,
         CommandOutcome::WriteFailed,
         {{"drive_c/nodir", nullopt}}},
        {"copy syscfg.001 a:\\config.sys",
         std::string("Invalid drive\r\n") + kNoneCopied,
         CommandOutcome::WriteFailed,
         {}},
        {"copy syscfg.001 c:\\config.sys > copy.log",
         "",
         CommandOutcome::Done,
         {{"copy.log", kCopied}, {"drive_c/config.sys", config}}},
        {"copy syscfg.001 NUL:", kCopied, CommandOutcome::Done, {{"NUL", nullopt}}},
        {"copy", "Required parameter missing\r\n", CommandOutcome::Failed, {}},
        {"copy a b c", "Too many parameters - c\r\n", CommandOutcome::Failed, {}},
        {"copy /a syscfg.001 x",
         "Invalid switch - /a\r\n",
         CommandOutcome::Failed,
         {{"x", nullopt}}},
        // Nothing in a name is run or expanded.
        {"copy syscfg.001 a;touch${IFS}pwned",
         kCopied,
         CommandOutcome::Done,
         {{"a;touch${IFS}pwned", config}, {"pwned", nullopt}}},
        {"copy *.001 c:\\",
         std::string("File not found - *.001\r\n") + kNoneCopied,
         CommandOutcome::Failed,
         {}},

        // del, ren and set.
        {"erase CHARTEMP.000", "", CommandOutcome::Done, {{"chartemp.000", nullopt}}},
        {"del c:\\dos", "Access denied\r\n", CommandOutcome::Failed, {}},
        {"del c:\\nodir\\x", "Path not found\r\n", CommandOutcome::Failed, {}},
        {"del", "Required parameter missing\r\n", CommandOutcome::Failed, {}},
        {"ren bootmenu.tmp menu.new",
         "",
         CommandOutcome::Done,
         {{"bootmenu.tmp", nullopt}, {"menu.new", "new menu"}}},
        {"rename mixed.txt MIXED.TXT",
         "",
         CommandOutcome::Done,
         {{"Mixed.Txt", nullopt}, {"MIXED.TXT", "mixed"}}},
        {"ren absent.txt x",
         "Duplicate file name or file not found\r\n",
         CommandOutcome::Failed,
         {{"x", nullopt}}},
        {"ren mixed.txt CHARTEMP.000",
         "Duplicate file name or file not found\r\n",
         CommandOutcome::Failed,
         {{"Mixed.Txt", "mixed"}, {"chartemp.000", "scratch"}}},
        {"ren bootmenu.tmp c:\\x",
         "Invalid parameter\r\n",
         CommandOutcome::Failed,
         {{"bootmenu.tmp", "new menu"}}},
        {"set", kListing, CommandOutcome::Done, {}},
        {"SET>c:\\env.txt", "", CommandOutcome::Done, {{"drive_c/env.txt", kListing}}},
        {"set NAME=value", "", CommandOutcome::Done, {}},
        {"set NAME", "Syntax error\r\n", CommandOutcome::Failed, {}},

        // Redirection, blank lines and unknown commands.
        {"set > c:\\nodir\\env.txt", "File creation error\r\n", CommandOutcome::WriteFailed, {}},
        {"set >", "Syntax error\r\n", CommandOutcome::Failed, {}},
        {"", "", CommandOutcome::Done, {}},
        {"   \t ", "", CommandOutcome::Done, {}},
        {"dir", "Bad command or file name\r\n", CommandOutcome::Failed, {}},
        {"dir > listing.txt",
         "Bad command or file name\r\n",
         CommandOutcome::Failed,
         {{"listing.txt", nullopt}}},
        {"sh -c 'touch pwned'",
         "Bad command or file name\r\n",
         CommandOutcome::Failed,
         {{"pwned", nullopt}}},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        const auto result = run(c.line);
        EXPECT_EQ(result.output, c.output) << c.line;
        EXPECT_EQ(result.outcome, c.outcome) << c.line;
        for (const auto& [path, content] : c.files) {
            EXPECT_EQ(readFileIfPresent(path), content) << c.line << ": " << path;
        }
        EXPECT_TRUE(hiddenNames(".").empty()) << c.line;
        EXPECT_TRUE(hiddenNames("drive_c").empty()) << c.line;
    }
}

TEST_F(InterpreterTest, RewritesTheMenuFileByDeleteAndRename) {
    EXPECT_EQ(run("del bootmenu.da$").output, "");
    EXPECT_EQ(run("ren bootmenu.tmp bootmenu.da$").output, "");
    EXPECT_EQ(readFile("bootmenu.da$"), "new menu");
    EXPECT_FALSE(fs::exists("bootmenu.tmp"));
}

TEST_F(InterpreterTest, CopyIsByteExact) {
    std::string bytes;
    for (int repeat = 0; repeat < 300; ++repeat) {
        for (int b = 0; b < 256; ++b) {
            bytes += static_cast<char>(b);
        }
    }
    writeFile("sysexec.002", bytes);
    EXPECT_EQ(run("copy sysexec.002 c:\\autoexec.bat >nul:").outcome, CommandOutcome::Done);
    EXPECT_EQ(readFile("drive_c/AUTOEXEC.BAT"), bytes);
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

// A carriage return in a value would end its line early, a line feed before the line's end
// would join the next line to it, and a Ctrl-Z would end the listing for whoever reads it as
// text: each is listed as a blank.
TEST_F(InterpreterTest, EnvironmentListingKeepsOneVariablePerLine) {
    context_.environment = {"A=x, \x1a", "B=a\rb", "C=c\nd\n"};
    EXPECT_EQ(run("set").output, "A=x,  \r\nB=a b\r\nC=c d \r\n");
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

TEST_F(InterpreterTest, DriveCMissingOrTheWorkingDirectory) {
    fs::remove_all("drive_c");
    const auto copy = run("copy syscfg.001 c:\\config.sys");
    EXPECT_EQ(copy.output, std::string("Path not found\r\n") + kNoneCopied);
    EXPECT_EQ(copy.outcome, CommandOutcome::WriteFailed);

    context_.driveC = dir_->path();
    EXPECT_EQ(run("copy sysexec.001 \\autoexec.bat >nul:").outcome, CommandOutcome::Done);
    EXPECT_EQ(readFile("autoexec.bat"), readFile("sysexec.001"));
}

}  // namespace
