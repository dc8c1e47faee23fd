// Text files that are not regular files, as only the POSIX platform makes them: a pipe, a link
// to a device, a loop of links.

#include "console/text_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/failure.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

TEST(TextFilePosix, TextThatIsNotARegularFileIsRefused) {
    testing_support::TempDir dir;
    platform::FakePlatform fake;
    console::Console con{fake};
    fs::create_directory("drive_c");
    // Text that is not a regular file is refused rather than read (a pipe may never be
    // written, a device never ends); a loop of links leads nowhere.
    ::mkfifo("pipe.txt", 0600);
    fs::create_symlink("/dev/zero", "zero.txt");
    fs::create_symlink("loop2.txt", "loop1.txt");
    fs::create_symlink("loop1.txt", "loop2.txt");
    const std::pair<const char*, const char*> cases[] = {
        {"pipe.txt", "Path/File access error"},
        {"zero.txt", "Path/File access error"},
        {"loop1.txt", "Path not found"},
    };
    for (const auto& [name, message] : cases) {
        try {
            console::openRead(con, name, 1);
            ADD_FAILURE() << name << " was opened";
        } catch (const console::Failure& failure) {
            EXPECT_EQ(failure.message, message) << name;
        }
        console::abandonFiles(con);
    }
}

}  // namespace
