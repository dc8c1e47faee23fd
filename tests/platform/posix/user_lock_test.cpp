// The lock files of this user's runs: private to the user, shared within one process, waited
// for across processes, and gone once the hold ends.

#include "platform/posix/user_lock.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/posix/other_run.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using platform::FileError;

// XDG_RUNTIME_DIR set to a directory of the test's for as long as this lives.
class RuntimeDir {
  public:
    explicit RuntimeDir(const fs::path& dir) {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
            saved_ = old;
        }
        fs::create_directories(dir);
        fs::permissions(dir, fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
    ~RuntimeDir() {
        if (saved_) {
            ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }
    RuntimeDir(const RuntimeDir&) = delete;
    RuntimeDir& operator=(const RuntimeDir&) = delete;

  private:
    std::optional<std::string> saved_;
};

TEST(UserLock, AFileOfThisUserAloneSharedInTheProcessAndWaitedForByOthers) {
    const testing_support::TempDir dir;
    const RuntimeDir runtime(dir.path() / "run");
    const fs::path locks = dir.path() / "run" / "bootmenu";
    fs::create_directory("c");
    FileError error = FileError::None;
    std::string why;
    {
        const auto first = platform::posix::holdPlace("c", 0, error, why);
        ASSERT_TRUE(first) << why;
        EXPECT_EQ(first, platform::posix::holdPlace(fs::absolute("c"), 0, error, why));
        int files = 0;
        for (const auto& entry : fs::directory_iterator(locks)) {
            struct stat st {};
            ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600U);
            EXPECT_EQ(st.st_uid, ::geteuid());
            ++files;
        }
        EXPECT_EQ(files, 1);
        EXPECT_EQ(fs::status(locks).permissions(), fs::perms::owner_all);
    }
    EXPECT_TRUE(fs::is_empty(locks)) << "the lock file outlived its hold";
    {
        // Another process's hold: refused once the wait is over, with no reason of its own.
        const testing_support::OtherRunHolds other("c");
        ASSERT_TRUE(other.held());
        EXPECT_FALSE(platform::posix::holdPlace("c", 0, error, why));
        EXPECT_EQ(error, FileError::Locked);
        EXPECT_EQ(why, "");
    }
    EXPECT_TRUE(platform::posix::holdPlace("c", 0, error, why)) << why;
}

}  // namespace
