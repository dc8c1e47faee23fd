// A set a killed run left in a directory at each step of its switch, planted as it leaves
// the files, is finished or undone by the next run that holds the directory, on every
// platform's own files: the directory holds the old pair or the whole new one, and nothing
// else.

#include <gtest/gtest.h>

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
using testing_support::TempDir;
using testing_support::writeFile;
using Names = std::vector<std::string>;

void firstReady() {
    writeFile("c/.bootmenu~AUTOEXEC.BAT.ready-1-2", "new a");
}
void bothReady() {
    firstReady();
    writeFile("c/.bootmenu~CONFIG.SYS.ready-2-2", "new c");
}
void oldKept() {
    bothReady();
    fs::create_hard_link("c/AUTOEXEC.BAT", "c/.bootmenu~AUTOEXEC.BAT.old");
    fs::create_hard_link("c/CONFIG.SYS", "c/.bootmenu~CONFIG.SYS.old");
}
void firstInPlace() {
    oldKept();
    fs::rename("c/.bootmenu~AUTOEXEC.BAT.ready-1-2", "c/AUTOEXEC.BAT");
}
void bothInPlace() {
    firstInPlace();
    fs::rename("c/.bootmenu~CONFIG.SYS.ready-2-2", "c/CONFIG.SYS");
}
void puttingBack() {
    firstInPlace();  // then CONFIG.SYS's rename was refused
    fs::rename("c/.bootmenu~CONFIG.SYS.ready-2-2", "c/.bootmenu~CONFIG.SYS.undo");
}
void putBack() {
    puttingBack();
    fs::rename("c/.bootmenu~AUTOEXEC.BAT.old", "c/AUTOEXEC.BAT");
}

TEST(SwitchSetFiles, ASetAKilledRunLeftAtEachStepIsFinishedOrUndoneWhole) {
    const struct {
        const char* when;
        void (*plant)();
        bool finished;  // the next run holds the new pair; the old one otherwise
        const char* note;
    } rows[] = {
        {"first copy ready", firstReady, false, "unfinished copies a killed run left were removed"},
        {"both ready", bothReady, true, "finished (AUTOEXEC.BAT and CONFIG.SYS put in place)"},
        {"old files kept", oldKept, true, "finished (AUTOEXEC.BAT and CONFIG.SYS put in place)"},
        {"first in place", firstInPlace, true, "finished (CONFIG.SYS put in place)"},
        {"both in place", bothInPlace, true, "old files of a finished switch"},
        {"putting back", puttingBack, false, "unfinished copies a killed run left were removed"},
        {"put back, undo mark left", putBack, false, "unfinished copies"},
    };
    for (const auto& row : rows) {
        TempDir dir;
        fs::create_directory("c");
        writeFile("c/AUTOEXEC.BAT", "old a");
        writeFile("c/CONFIG.SYS", "old c");
        row.plant();
        platform::takeNotesForUser();
        platform::removeLeftoverTemporaries("c");
        EXPECT_EQ(readFile("c/AUTOEXEC.BAT") + readFile("c/CONFIG.SYS"),
                  row.finished ? "new anew c" : "old aold c")
            << row.when;
        EXPECT_EQ(entryNames("c"), (Names{"AUTOEXEC.BAT", "CONFIG.SYS"})) << row.when;
        const Names notes = platform::takeNotesForUser();
        ASSERT_FALSE(notes.empty()) << row.when;
        EXPECT_NE(notes[0].find(row.note), std::string::npos) << row.when << ": " << notes[0];
    }
}

}  // namespace
