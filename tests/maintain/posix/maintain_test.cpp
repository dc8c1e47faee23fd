// The F3 flow where the POSIX platform's own file rules show: a file-size limit, modes,
// owners and links.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "console/failure.hpp"
#include "maintain/edit_description.hpp"
#include "platform/files.hpp"
#include "support/maintain_flow.hpp"
#include "support/posix/file_size_limit.hpp"
#include "support/posix/other_run.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::fieldsOf;
using testing_support::MaintainFlow;
using testing_support::readFile;
using testing_support::typeDescription;
using testing_support::writeFile;

// The draft is written whole before the reviews: a full disk is reported at once, before the
// user rewrites the slot files, and a read-only menu file is refused there too.
TEST_F(MaintainFlow, TheDraftFailsBeforeTheReviews) {
    std::string menu;
    for (int n = 1; n <= 20; ++n) {
        menu += "Slot " + std::to_string(n) + " " + std::string(400, 'd') + "\r\n";
    }
    writeFile("bootmenu.da$", menu);
    typeDescription(fake, "New");
    {
        const testing_support::FileSizeLimit limit(4096);
        EXPECT_EQ(stopped(3).message, "Disk full");
    }
    EXPECT_EQ(readFile("bootmenu.da$"), menu);
    EXPECT_FALSE(fs::exists("bootmenu.tmp"));

    ::chmod("bootmenu.da$", 0444);  // judged by the mode: refused for the superuser too
    typeDescription(fake, "New");
    EXPECT_EQ(stopped(3).message, "Path/File access error");
    EXPECT_EQ(readFile("bootmenu.da$"), menu);
    EXPECT_FALSE(fs::exists("bootmenu.tmp"));
}

// Two F3 runs at once: the second refuses before it writes a draft over the first one's,
// saying which text was not saved, and the first run's draft and the menu stay as they were.
TEST_F(MaintainFlow, ASecondEditLeavesTheFirstRunsDraft) {
    writeFile("bootmenu.da$", "Old 1\r\nOld 2\r\nOld 3\r\n");
    writeFile("bootmenu.tmp", "the other run's draft\r\n");
    const testing_support::OtherRunHolds other([]() -> std::shared_ptr<void> {
        platform::FileError error = platform::FileError::None;
        auto draft = std::make_shared<platform::DraftHold>(platform::DraftHold::take(error));
        return draft->held() ? draft : nullptr;
    });
    ASSERT_TRUE(other.held());
    typeDescription(fake, "Mine");
    const console::Failure failure = stopped(3);
    EXPECT_EQ(failure.message, console::message::kChangedMeanwhile);
    EXPECT_EQ(failure.subject, "bootmenu.tmp");
    EXPECT_EQ(readFile("bootmenu.tmp"), "the other run's draft\r\n");
    EXPECT_EQ(readFile("bootmenu.da$"), "Old 1\r\nOld 2\r\nOld 3\r\n");
    ASSERT_FALSE(con.notes.empty());
    EXPECT_EQ(con.notes.front(), "the description typed for slot 3 was not saved: Mine");
}

// The rewritten menu file keeps its mode, its link and its owner, as the slot files do; a
// link planted as the draft's name is replaced, never written through.
TEST_F(MaintainFlow, TheMenuFileKeepsItsModeLinkAndOwner) {
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* what;
        mode_t umask;
        bool linked;
    };
    const Case cases[] = {{"0600 under umask 022", 022, false},
                          {"0600 under umask 000", 000, false},
                          {"a link to the menu", 022, true}};
    for (const auto& c : cases) {
        fs::remove("bootmenu.da$");
        fs::remove_all("real");
        fs::create_directory("real");
        const fs::path file = c.linked ? fs::path("real/menu.dat") : fs::path("bootmenu.da$");
        writeFile(file, "a\r\nb\r\nc\r\n");
        ::chmod(file.c_str(), 0600);
        if (root) {
            ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        }
        if (c.linked) {
            fs::create_symlink("real/menu.dat", "bootmenu.da$");
        }
        writeFile("victim", "precious");
        fs::create_symlink("victim", "bootmenu.tmp");
        const mode_t old = ::umask(c.umask);
        typeDescription(fake, "New");
        fake.typeText("n\r");
        fake.typeText("n\r");
        maintain::confirmMenuEdit(con, 3);
        ::umask(old);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << c.what;
        if (root) {
            EXPECT_EQ(st.st_uid, 65534u) << c.what;
            EXPECT_EQ(st.st_gid, 65534u) << c.what;
        }
        EXPECT_EQ(fs::is_symlink("bootmenu.da$"), c.linked) << c.what;
        EXPECT_EQ(fieldsOf(readFile(file))[2], "New") << c.what;
        EXPECT_EQ(readFile("victim"), "precious") << c.what;
        EXPECT_FALSE(fs::exists("bootmenu.tmp")) << c.what;
        EXPECT_FALSE(fs::is_symlink("bootmenu.tmp")) << c.what;
    }
}

}  // namespace

namespace {

// Root in a directory that nobody owns, where nobody swaps a name for a link of their own
// while F3 waits for an answer: the flow fails with the reason, and nothing changes.
TEST_F(MaintainFlow, ANameSwappedForTheirLinkDuringTheReviewsChangesNothing) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root: the links must belong to another user";
    }
    ASSERT_EQ(::chown(".", 65534, 65534), 0);
    fs::create_directory("outside");
    ::chmod("outside", 0700);
    const auto plant = [](const char* target, const char* name) {
        fs::remove(name);
        fs::create_symlink(target, name);
        ASSERT_EQ(::lchown(name, 65534, 65534), 0);
    };
    struct Case {
        const char* what;
        const char* swapped;  // the name nobody swaps
        const char* target;
        std::vector<const char*> before;  // answers before the swap
        std::vector<const char*> after;   // and after it, up to the failure
        const char* failed;               // the file the failure names
    };
    const Case cases[] = {
        // While the slot file is shown, before its rewrite is asked for.
        {"slot file during its review",
         "syscfg.003",
         "outside/victim",
         {},
         {"y\r", "n\r"},
         "syscfg.003"},
        // While its new lines are typed: the new copy is already being written.
        {"slot file during its rewrite",
         "syscfg.003",
         "outside/victim",
         {"y\r", "n\r", "x\r"},
         {"\r"},
         "syscfg.003"},
        // The finished draft, while the second file is reviewed.
        {"draft during a review",
         "bootmenu.tmp",
         "outside/secret",
         {"n\r"},
         {"n\r"},
         "bootmenu.tmp"},
    };
    for (const Case& c : cases) {
        writeFile("outside/victim", "precious");
        writeFile("outside/secret", "root only");
        writeFile("syscfg.003", kOldConfig);
        const std::string menu = readFile("bootmenu.da$");
        typeDescription(fake, "New");
        for (const char* answer : c.before) {
            fake.typeText(answer);
        }
        fake.act([&] { plant(fs::absolute(c.target).c_str(), c.swapped); });
        for (const char* answer : c.after) {
            fake.typeText(answer);
        }
        const console::Failure failure = stopped(3);
        EXPECT_EQ(failure.message, "Path/File access error") << c.what;
        EXPECT_EQ(failure.subject, c.failed) << c.what;
        EXPECT_EQ(failure.reason, "a link owned by another user is not followed") << c.what;
        EXPECT_EQ(readFile("outside/victim"), "precious") << c.what;
        EXPECT_EQ(readFile("outside/secret"), "root only") << c.what;
        EXPECT_EQ(readFile("bootmenu.da$"), menu) << c.what;
        EXPECT_EQ(readFile("sysexec.003"), kOldBatch) << c.what;
        // A draft name that is no longer this run's own draft is someone else's: left alone.
        EXPECT_EQ(fs::is_symlink("bootmenu.tmp"), std::string_view(c.swapped) == "bootmenu.tmp")
            << c.what;
        EXPECT_TRUE(testing_support::hiddenNames(".").empty()) << c.what;
        fs::remove(c.swapped);
    }
}

}  // namespace
