// A pair switched in one folder goes as one set on Windows too: a refusal found before the
// first rename changes nothing, and a set a killed run left at any step is finished or undone
// by the next run, so drive C holds the old pair or the whole new one and nothing else.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "platform/user_notes.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using platform::FileError;
using platform::SafeWriter;
using testing_support::entryNames;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;
using Names = std::vector<std::string>;

const Names kPair{"AUTOEXEC.BAT", "CONFIG.SYS"};

// A second name for the file, as a switch keeps an old file by.
void link(const char* second, const char* file) {
    ASSERT_TRUE(CreateHardLinkW(fs::path(second).c_str(), fs::path(file).c_str(), nullptr))
        << second;
}

std::vector<SafeWriter> stagedPair(const char* a, const char* c) {
    std::vector<SafeWriter> writers;
    for (const auto& [name, bytes] :
         {std::pair{"c/AUTOEXEC.BAT", a}, std::pair{"c/CONFIG.SYS", c}}) {
        FileError error = FileError::None;
        writers.push_back(SafeWriter::create(name, error));
        EXPECT_EQ(error, FileError::None);
        EXPECT_EQ(writers.back().write(bytes), FileError::None);
        EXPECT_EQ(writers.back().stage(), FileError::None);
    }
    return writers;
}

struct DriveC : TempDir {
    DriveC() {
        fs::create_directory("c");
        writeFile("c/AUTOEXEC.BAT", "old a");
        writeFile("c/CONFIG.SYS", "old c");
    }
};

TEST(WindowsSwitchSet, APairGoesInPlaceWholeAndARefusalFoundFirstChangesNothing) {
    DriveC dir;
    std::vector<SafeWriter> writers = stagedPair("new a", "new c");
    std::size_t failed = 0;
    std::vector<std::size_t> inPlace;
    EXPECT_EQ(platform::commitStaged(writers, failed, inPlace), FileError::None);
    EXPECT_EQ(inPlace, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(readFile("c/AUTOEXEC.BAT") + readFile("c/CONFIG.SYS"), "new anew c");
    EXPECT_EQ(entryNames("c"), kPair);

    // CONFIG.SYS made read-only after both copies were written: refused before AUTOEXEC.BAT
    // is touched.
    writers = stagedPair("newer a", "newer c");
    ASSERT_TRUE(SetFileAttributesW(L"c\\CONFIG.SYS", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(platform::commitStaged(writers, failed, inPlace), FileError::AccessError);
    EXPECT_EQ(failed, 1u);
    EXPECT_TRUE(inPlace.empty());
    EXPECT_EQ(readFile("c/AUTOEXEC.BAT") + readFile("c/CONFIG.SYS"), "new anew c");
    EXPECT_EQ(entryNames("c"), kPair);
    SetFileAttributesW(L"c\\CONFIG.SYS", FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsSwitchSet, ARunThatOnlyReadsEndsABegunSwitchAndALiveRunsIsLeftAlone) {
    DriveC dir;
    // Both copies ready and the old files kept: the set is whole.
    writeFile("c/.bootmenu~AUTOEXEC.BAT.ready-1-2", "new a");
    writeFile("c/.bootmenu~CONFIG.SYS.ready-2-2", "new c");
    link("c/.bootmenu~AUTOEXEC.BAT.old", "c/AUTOEXEC.BAT");
    link("c/.bootmenu~CONFIG.SYS.old", "c/CONFIG.SYS");
    // A live run's copy, open unshared: its switch is under way.
    const HANDLE live = CreateFileW(L"c\\.bootmenu~CONFIG.SYS.ready-2-2", GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(live, INVALID_HANDLE_VALUE);
    platform::removeLeftoverTemporaries("c");
    EXPECT_EQ(entryNames("c").size(), 6u);
    CloseHandle(live);
    platform::takeNotesForUser();
    const platform::DosPath config = platform::resolveDosName("c:\\config.sys", "c");
    EXPECT_EQ(config.error, FileError::None);
    EXPECT_EQ(readFile(config.path), "new c");
    EXPECT_EQ(entryNames("c"), kPair);
    const Names notes = platform::takeNotesForUser();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("was finished (AUTOEXEC.BAT and CONFIG.SYS put in place)"),
              std::string::npos)
        << notes[0];
}

}  // namespace
