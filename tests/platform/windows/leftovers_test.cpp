// What the Windows file layer leaves behind: a killed run's temporary files go at the next
// run, a live writer's stay; the lock is the program's own file, and a user's file of its
// name is kept; a file renamed onto another spelling of its own name stays.

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/files.hpp"
#include "platform/user_notes.hpp"
#include "support/temp_dir.hpp"

namespace {

using platform::DriveCLock;
using platform::FileError;
using testing_support::entryNames;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;
using Names = std::vector<std::string>;

TEST(WindowsLeftovers, AKilledRunsTemporaryFilesGoAndALiveWritersStay) {
    TempDir dir;
    writeFile(".bootmenu~config.sys.k1ll3d", "half");  // a run killed before its rename
    writeFile(".bootmenu~notes", "the user's");        // not a temporary file's name
    writeFile(".bootmenu~autoexec.bat.UPPER1", "the user's");
    writeFile("config.sys", "old");
    FileError error = FileError::None;
    platform::SafeWriter live = platform::SafeWriter::create("config.sys", error);
    ASSERT_EQ(error, FileError::None);
    ASSERT_EQ(live.write("new"), FileError::None);
    ASSERT_EQ(live.stage(), FileError::None);
    EXPECT_EQ(platform::removeLeftoverTemporaries("."), 1);
    EXPECT_EQ(platform::removeLeftoverTemporaries({}), 0);
    // The live writer's file is still there to be put in place.
    EXPECT_EQ(live.commit(), FileError::None);
    EXPECT_EQ(readFile("config.sys"), "new");
    EXPECT_EQ(entryNames("."),
              (Names{".bootmenu~autoexec.bat.UPPER1", ".bootmenu~notes", "config.sys"}));
}

TEST(WindowsLeftovers, TheLockIsTheProgramsOwnFileAndGoesWithIt) {
    TempDir dir;
    writeFile("bootmenu.lck", "a file of the user's");  // the name an earlier build used
    FileError error = FileError::None;
    {
        const DriveCLock lock = DriveCLock::take(".", 0, error);
        ASSERT_EQ(error, FileError::None);
        EXPECT_TRUE(lock.held());
        // A second run waits for it, then gives up.
        FileError second = FileError::None;
        EXPECT_FALSE(DriveCLock::take(".", 100, second).held());
        EXPECT_EQ(second, FileError::Locked);
    }
    EXPECT_EQ(entryNames("."), Names{"bootmenu.lck"});
    EXPECT_EQ(readFile("bootmenu.lck"), "a file of the user's");
    // An empty lock that a run stopped with the machine left is taken, and goes with it.
    writeFile(".bootmenu~lock", "");
    EXPECT_TRUE(DriveCLock::take(".", 0, error).held());
    EXPECT_EQ(error, FileError::None);
    EXPECT_EQ(entryNames("."), Names{"bootmenu.lck"});
}

TEST(WindowsLeftovers, AFileOfTheLocksNameThatHoldsSomethingIsRefusedAndKept) {
    TempDir dir;
    writeFile(".bootmenu~lock", "notes");
    platform::takeNotesForUser();
    FileError error = FileError::None;
    EXPECT_FALSE(DriveCLock::take(".", 1000, error).held());
    EXPECT_EQ(error, FileError::Locked);
    EXPECT_EQ(readFile(".bootmenu~lock"), "notes");
    const Names notes = platform::takeNotesForUser();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find(".bootmenu~lock is not the program's lock"), std::string::npos)
        << notes[0];
}

TEST(WindowsLeftovers, AFileRenamedOntoAnotherSpellingOfItsNameStays) {
    TempDir dir;
    writeFile("mixed.txt", "kept");
    EXPECT_EQ(platform::replaceFile("mixed.txt", "MIXED.TXT"), FileError::None);
    EXPECT_EQ(readFile("mixed.txt"), "kept");
    EXPECT_EQ(entryNames(".").size(), 1u);
    EXPECT_EQ(platform::replaceFile("mixed.txt", "mixed.txt"), FileError::None);
    EXPECT_EQ(readFile("mixed.txt"), "kept");
}

}  // namespace
