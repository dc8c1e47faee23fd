// What a switch of a pair killed at each step leaves in a directory, and what the next run
// makes of it: the old pair or the new one, whole, with none of the switch's names left.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "platform/user_notes.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::entryNames;
using testing_support::readFile;
using testing_support::writeFile;

constexpr const char* kOldAutoexec = "REM old\r\n";
constexpr const char* kOldConfig = "FILES=20\r\n";
constexpr const char* kNewAutoexec = "REM new\r\n";
constexpr const char* kNewConfig = "FILES=30\r\n";

// A name and what it is: the old file, the new one, or a second name of the file at another
// name (a hard link, as the switch makes them).
struct Entry {
    const char* name;
    const char* bytes;        // written, when linkOf is empty
    const char* linkOf = "";  // else a hard link of this name
};

struct Case {
    const char* what;
    std::vector<Entry> left;
    bool newPair;      // what drive C holds afterwards
    const char* note;  // a part of the line for the user; "" for none
};

const std::vector<Case> kCases = {
    {"killed while the copies were written",
     {{"autoexec.bat", kOldAutoexec},
      {"config.sys", kOldConfig},
      {".bootmenu~autoexec.bat.k2x9a1", kNewAutoexec}},
     false,
     "unfinished copies a killed run left were removed"},
    {"killed between the two ready names",
     {{"autoexec.bat", kOldAutoexec},
      {"config.sys", kOldConfig},
      {".bootmenu~autoexec.bat.ready-1-2", kNewAutoexec},
      {".bootmenu~config.sys.p0q8zz", kNewConfig}},
     false,
     "unfinished copies a killed run left were removed"},
    {"killed with both ready, before the old files got second names",
     {{"autoexec.bat", kOldAutoexec},
      {"config.sys", kOldConfig},
      {".bootmenu~autoexec.bat.ready-1-2", kNewAutoexec},
      {".bootmenu~config.sys.ready-2-2", kNewConfig}},
     true,
     "finished (autoexec.bat and config.sys put in place)"},
    {"killed between the two renames into place",
     {{"autoexec.bat", kNewAutoexec},
      {".bootmenu~autoexec.bat.old", kOldAutoexec},
      {"config.sys", kOldConfig},
      {".bootmenu~config.sys.old", "", "config.sys"},
      {".bootmenu~config.sys.ready-2-2", kNewConfig}},
     true,
     "finished (config.sys put in place)"},
    {"killed while the second names went",
     {{"autoexec.bat", kNewAutoexec},
      {"config.sys", kNewConfig},
      {".bootmenu~config.sys.old", kOldConfig}},
     true,
     "kept aside by a killed run, were removed"},
    {"killed while a refused rename was being put back",
     {{"autoexec.bat", kNewAutoexec},
      {".bootmenu~autoexec.bat.old", kOldAutoexec},
      {"config.sys", kOldConfig},
      {".bootmenu~config.sys.old", "", "config.sys"},
      {".bootmenu~config.sys.undo", kNewConfig}},
     false,
     "unfinished copies a killed run left were removed"},
};

TEST(SwitchRecovery, EachStepOfAKilledSwitchEndsInOnePairWhole) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const testing_support::TempDir dir;
        for (const Entry& entry : c.left) {
            if (*entry.linkOf != '\0') {
                fs::create_hard_link(entry.linkOf, entry.name);
            } else {
                writeFile(entry.name, entry.bytes);
            }
        }
        platform::takeNotesForUser();
        platform::removeLeftoverTemporaries(dir.path());
        EXPECT_EQ(readFile("autoexec.bat"), c.newPair ? kNewAutoexec : kOldAutoexec);
        EXPECT_EQ(readFile("config.sys"), c.newPair ? kNewConfig : kOldConfig);
        EXPECT_EQ(entryNames(dir.path()), (std::vector<std::string>{"autoexec.bat", "config.sys"}));
        const std::vector<std::string> notes = platform::takeNotesForUser();
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(notes[0].find(c.note), std::string::npos) << notes[0];
    }
}

// Names of the switch's form that are no files of this run's to finish: a link, and a copy a
// live writer holds locked, are left as they are, and so is the rest of the set then.
TEST(SwitchRecovery, ALinkOrACopyALiveRunHoldsIsLeftAlone) {
    const testing_support::TempDir dir;
    writeFile("autoexec.bat", kOldAutoexec);
    writeFile("config.sys", kOldConfig);
    writeFile("elsewhere", kNewConfig);
    fs::create_symlink("elsewhere", ".bootmenu~config.sys.ready-2-2");
    platform::removeLeftoverTemporaries(dir.path());
    EXPECT_EQ(readFile("config.sys"), kOldConfig);
    EXPECT_TRUE(fs::is_symlink(".bootmenu~config.sys.ready-2-2"));
    fs::remove(".bootmenu~config.sys.ready-2-2");

    writeFile(".bootmenu~autoexec.bat.ready-1-2", kNewAutoexec);
    writeFile(".bootmenu~config.sys.ready-2-2", kNewConfig);
    const int held = ::open(".bootmenu~config.sys.ready-2-2", O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    platform::removeLeftoverTemporaries(dir.path());
    EXPECT_EQ(readFile("autoexec.bat"), kOldAutoexec);
    EXPECT_EQ(readFile("config.sys"), kOldConfig);
    ::close(held);
    platform::removeLeftoverTemporaries(dir.path());
    EXPECT_EQ(readFile("autoexec.bat"), kNewAutoexec);
    EXPECT_EQ(readFile("config.sys"), kNewConfig);
    platform::takeNotesForUser();
}

}  // namespace
