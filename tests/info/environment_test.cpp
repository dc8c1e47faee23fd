/*
 * Tests the environment viewer by running it on a fake machine and comparing the screen it shows,
 * cell by cell, with rows built from text placed at columns. Each test fills the machine's
 * environment, types the keys in advance and lets the viewer run to its key pause; the machine
 * keeps a copy of the frame at that moment, because the screen is cleared afterwards. The row
 * checks read that kept frame, so they are valid only after a run that reached the pause. Other
 * checks read what outlasts the run: the commands issued, the scratch files, the held keys and the
 * console's state.
 */
#include "info/environment.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "console/console.hpp"
#include "console/failure.hpp"
#include "console/keyboard.hpp"
#include "console/screen.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/screen_dump.hpp"
#include "support/stop_request_reset.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::colourRow;
using testing_support::textRow;

// The fake machine, keeping the screen shown while the key pause waits and the permissions
// of the scratch files when the first of them is about to be deleted.
class ViewerMachine : public platform::FakePlatform {
  public:
    // A timeout of zero is a poll that does not wait, so it is passed over; the first read that
    // can wait marks the pause. The frame is copied before the base class hands out a key, and
    // later waits do not replace it.
    platform::Input readKey(int timeoutMs) override {
        if (timeoutMs != 0 && !pauseFrame) {
            pauseFrame = lastFrame;
        }
        return FakePlatform::readKey(timeoutMs);
    }
    // The first deletion is the last moment when both scratch files still exist, so their modes
    // are read before the base class carries the command out. The match is on the exact text of
    // the line: a viewer that deleted in another order or spelled the command differently would
    // leave one or both modes unset or wrong.
    platform::CommandResult runCommand(std::string_view line) override {
        if (line == "del chartemp.000") {
            listingMode = modeOf("config.000");
            pathListMode = modeOf("chartemp.000");
        }
        return FakePlatform::runCommand(line);
    }

    std::optional<platform::Frame> pauseFrame;
    std::optional<unsigned> listingMode;
    std::optional<unsigned> pathListMode;

  private:
    // A failed lookup gives no value, which keeps a missing file distinct from one with mode 0.
    // The mask keeps the set-id and sticky bits too, so a comparison with 0600 also requires those
    // to be clear.
    static std::optional<unsigned> modeOf(const char* name) {
        std::error_code ec;
        const auto status = std::filesystem::status(name, ec);
        if (ec) {
            return std::nullopt;
        }
        return static_cast<unsigned>(status.permissions() & std::filesystem::perms::all);
    }
};

// For a string of blanks only, the search gives npos, and npos + 1 wraps to 0, so the result is
// empty. That is why a blank screen row compares equal to "".
std::string trimmed(std::string s) {
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

// A screen row built from texts placed at columns, later ones over earlier ones.
struct Row {
    std::string text = std::string(80, ' ');
    // Columns count from 1, so column 44 writes from offset 43. Text running past column 80 makes
    // the string longer, and str() cuts it back to the width of the screen.
    Row& at(int col, std::string_view s) {
        text.replace(static_cast<std::size_t>(col - 1), s.size(), s);
        return *this;
    }
    std::string str() const { return trimmed(text.substr(0, 80)); }
};

// Each label is 34 characters long. Printed at column 10 it ends at column 43, which puts the
// value at column 44; the runs of 34 'f' in the colour checks rest on the same length.
constexpr std::string_view kComspecLabel = "Command.com Specification is......";
constexpr std::string_view kLibLabel = "Library Specification is..........";
constexpr std::string_view kTmpLabel = "Temporary storage is in...........";
constexpr std::string_view kIncludeLabel = "Include Library Specification is..";
constexpr std::string_view kPromptLabel = "Prompt is set to..................";
constexpr std::string_view kPathLabel = "Path Specifications are...........";
constexpr std::string_view kSpecialLabel = "Special environment specs are.....";

// The order of the members matters: con is built on machine, so machine must come first. Call
// run() before row() or shows(), as both read the frame kept at the pause. The default key, Enter,
// is what ends that pause.
struct Viewer {
    testing_support::TempDir dir;
    ViewerMachine machine;
    console::Console con{machine};

    explicit Viewer(std::vector<std::string> env, std::string_view keys = "enter") {
        machine.env = std::move(env);
        machine.type(keys);
    }
    const platform::Frame& run() {
        info::showEnvironment(con);
        EXPECT_TRUE(machine.pauseFrame.has_value()) << "the viewer did not wait for a key";
        return *machine.pauseFrame;
    }
    std::string row(int r) const { return trimmed(textRow(*machine.pauseFrame, r)); }
    // Searches one row at a time, so text that wraps onto the next row is not found.
    bool shows(std::string_view text) const {
        for (int r = 1; r <= platform::kRows; ++r) {
            if (textRow(*machine.pauseFrame, r).find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

// Where the system takes names without regard to case (Windows' registry says ComSpec and
// Path), the viewer recognises them so; elsewhere only the names as written.
TEST(EnvironmentViewer, RecognisesNamesWithoutRegardToCaseWhereTheSystemDoes) {
    // The same entries go to both machines. A recognised entry loses its name and shows only its
    // value beside a label; an unrecognised one is shown whole, which is why "ComSpec=" can be
    // found on the second screen.
    const std::vector<std::string> env{"ComSpec=C:\\COMMAND.COM", "Path=C:\\DOS", "prompt=$p$g"};
    Viewer windows(env);
    windows.machine.namesIgnoreCase = true;
    windows.run();
    EXPECT_EQ(windows.row(4), Row().at(10, kComspecLabel).at(44, "C:\\COMMAND.COM").str());
    EXPECT_EQ(windows.row(12), Row().at(10, kPromptLabel).at(44, "$p$g").str());
    EXPECT_EQ(windows.row(15), Row().at(5, "C:\\DOS").str());
    Viewer posix(env);
    posix.run();
    EXPECT_EQ(posix.row(4), "");
    EXPECT_FALSE(posix.shows("Path Specifications are"));
    EXPECT_TRUE(posix.shows("ComSpec="));
}

// The whole list is compared in order, so an extra command, a missing one or a swapped pair of
// deletions fails the test.
const std::vector<std::string> kEndCommands{"set > config.000", "del chartemp.000",
                                            "del config.000"};

TEST(EnvironmentViewer, ShowsRecognisedVariablesPathGridAndOtherEntries) {
    Viewer v({"COMSPEC=C:\\COMMAND.COM", "LIB=C:\\LIB;D:\\LIB;", "TMPDIR=C:\\T", "PROMPT=$p$g",
              "PATH=C:\\DOS;;C:\\BIN", "TEMP=C:\\TEMP", "windir=C:\\WINDOWS", "PATHEXT=.COM;.EXE",
              "X=a,b", "CLASSPATH=.;C:\\J"});
    const platform::Frame& frame = v.run();

    EXPECT_EQ(v.row(1), "");
    EXPECT_EQ(v.row(2), Row().at(25, "Current Environment Variables").str());
    EXPECT_EQ(v.row(4), Row().at(10, kComspecLabel).at(44, "C:\\COMMAND.COM").str());
    EXPECT_EQ(v.row(6), Row().at(10, kLibLabel).at(44, "C:\\LIB, D:\\LIB,").str());
    EXPECT_EQ(v.row(8), Row().at(10, kTmpLabel).at(44, "IR=C:\\T").str());
    EXPECT_EQ(v.row(10), "");
    EXPECT_EQ(v.row(12), Row().at(10, kPromptLabel).at(44, "$p$g").str());
    EXPECT_EQ(v.row(14), Row().at(10, kPathLabel).str());
    // PATHEXT matches "PATH" too: its elements follow those of PATH in the grid.
    EXPECT_EQ(v.row(15), Row().at(5, "C:\\DOS").at(41, "C:\\BIN").at(59, "XT=.COM").str());
    EXPECT_EQ(v.row(16), Row().at(5, ".EXE").str());
    EXPECT_EQ(v.row(20), Row().at(10, kSpecialLabel).str());
    EXPECT_EQ(v.row(22), Row()
                             .at(10, "TEMP=C:\\TEMP")
                             .at(25, "windir=C:\\WINDOWS")
                             .at(40, "X=a")
                             .at(55, "b")
                             .at(70, "CLASSPATH=.")
                             .str());
    // "CLASSPATH=." takes columns 70 to 80, the end of the row, and the element after its ";"
    // starts at column 1 of the next row.
    EXPECT_EQ(v.row(23), "C:\\J");
    EXPECT_EQ(v.row(24), "");

    const std::string yellow(80, 'e');
    EXPECT_EQ(colourRow(frame, 2), yellow);
    EXPECT_EQ(colourRow(frame, 4),
              std::string(9, 'e') + std::string(34, 'f') + std::string(37, 'e'));
    // Each ";" is shown as a comma and a blank in the label's colour: six 'e' for C:\LIB, then two
    // 'f'. The blank after the last comma is trimmed from the text comparison above, so only the
    // colours show it.
    EXPECT_EQ(colourRow(frame, 6), std::string(9, 'e') + std::string(34, 'f') + "eeeeeeff" +
                                       "eeeeeeff" + std::string(21, 'e'));
    EXPECT_EQ(colourRow(frame, 14),
              std::string(9, 'e') + std::string(34, 'f') + std::string(37, 'e'));
    EXPECT_EQ(colourRow(frame, 15), yellow);
    EXPECT_EQ(colourRow(frame, 20),
              std::string(9, 'e') + std::string(34, 'f') + std::string(37, 'e'));
    EXPECT_EQ(colourRow(frame, 22), yellow);
    for (int r = 1; r <= platform::kRows; ++r) {
        for (int c = 1; c <= platform::kCols; ++c) {
            ASSERT_EQ(frame.at(r, c).colour.bg, 1) << "row " << r << " column " << c;
        }
    }

    EXPECT_EQ(v.machine.commands, kEndCommands);
    // Afterwards the screen is cleared light grey and both scratch files are gone.
    EXPECT_EQ(v.con.screen.at(2, 25), (platform::Cell{' ', {0, 7}}));
    EXPECT_FALSE(std::filesystem::exists("config.000"));
    EXPECT_FALSE(std::filesystem::exists("chartemp.000"));
}

// A case checks a single row, counted from 1, so an environment whose result spans two rows is
// listed twice, as the five-element PATH is for rows 15 and 16.
struct SingleEntryCase {
    std::vector<std::string> env;
    int row;
    std::string expected;
};

TEST(EnvironmentViewer, ComparesOnlyTheLeadingCharactersOfEachName) {
    // The grid holds four cells a row, at columns 5, 23, 41 and 59, so a fifth element opens row
    // 16. "PATH=" yields one empty element, which uses up column 5 and moves the next entry's "A"
    // to column 23, whereas a bare "PATH" uses no cell.
    const SingleEntryCase cases[] = {
        {{"LIBRARY=X"}, 6, Row().at(10, kLibLabel).at(44, "ARY=X").str()},
        {{"INCLUDE=C:\\INC;C:\\H"}, 10, Row().at(10, kIncludeLabel).at(44, "C:\\INC, C:\\H").str()},
        // The prompt is shown as it stands, ";" included.
        {{"PROMPT=$p;$g"}, 12, Row().at(10, kPromptLabel).at(44, "$p;$g").str()},
        {{"PROMPT="}, 12, Row().at(10, kPromptLabel).str()},
        // Names differ in case: these are other entries.
        {{"Comspec=C:\\X"}, 22, Row().at(10, "Comspec=C:\\X").str()},
        {{"path=C:\\DOS"}, 22, Row().at(10, "path=C:\\DOS").str()},
        {{"TEMP=C:\\TEMP"}, 22, Row().at(10, "TEMP=C:\\TEMP").str()},
        {{"PATH=C:\\DOS;C:\\WINDOWS;D:\\UTIL;E:\\X;F:\\Y"},
         15,
         Row().at(5, "C:\\DOS").at(23, "C:\\WINDOWS").at(41, "D:\\UTIL").at(59, "E:\\X").str()},
        {{"PATH=C:\\DOS;C:\\WINDOWS;D:\\UTIL;E:\\X;F:\\Y"}, 16, Row().at(5, "F:\\Y").str()},
        // A bare "PATH" field (after a comma) has nothing after its dropped characters, not
        // even an empty element.
        {{"X=1,PATH", "PATH=A"}, 15, Row().at(5, "A").str()},
        {{"PATH=", "PATH=A"}, 15, Row().at(23, "A").str()},
    };
    for (const SingleEntryCase& c : cases) {
        // Names the failing case by its first entry, so each case needs at least one.
        SCOPED_TRACE(c.env.front());
        Viewer v(c.env);
        v.run();
        EXPECT_EQ(v.row(c.row), c.expected);
    }
}

// The slots are 15 columns apart, from 10 to 70. Row 23 is checked because the second element of a
// value can land there, as the "8" of G7 would.
TEST(EnvironmentViewer, LeavesOutOtherEntriesBeyondTheFifthSlot) {
    Viewer v({"A1=1", "B2=2", "C3=3", "D4=4", "E5=5", "F6=6", "G7=7;8", "PROMPT=$g"});
    v.run();
    EXPECT_EQ(
        v.row(22),
        Row().at(10, "A1=1").at(25, "B2=2").at(40, "C3=3").at(55, "D4=4").at(70, "E5=5").str());
    EXPECT_EQ(v.row(23), "");
    EXPECT_FALSE(v.shows("F6") || v.shows("G7"));
    // Entries after the left-out ones are still read and shown.
    EXPECT_EQ(v.row(12), Row().at(10, kPromptLabel).at(44, "$g").str());
}

TEST(EnvironmentViewer, ShowsThePathUpToItsFortyFourthElement) {
    std::string path = "PATH=";
    for (int i = 1; i <= 50; ++i) {
        // The zero keeps every element three characters long, so a search for "P45" cannot match
        // part of another element.
        path += (i < 10 ? "P0" : "P") + std::to_string(i) + ";";
    }
    path.pop_back();
    Viewer v({path});
    v.run();
    // Cells on rows 24 and 25 scroll the rows above; the last row shown holds cells 41..44,
    // with the key pause's prompt over the middle of it.
    const std::string last = textRow(*v.machine.pauseFrame, 25);
    // Offset 4 is column 5. P43 is not checked: it would stand at columns 41 to 43, under the
    // prompt, which covers columns 28 to 51.
    EXPECT_EQ(last.substr(4, 3), "P41");
    EXPECT_EQ(last.substr(22, 3), "P42");
    EXPECT_EQ(last.substr(58, 3), "P44");
    for (int i = 45; i <= 50; ++i) {
        EXPECT_FALSE(v.shows("P" + std::to_string(i))) << i;
    }
    EXPECT_EQ(v.machine.commands, kEndCommands);
}

// The labels of recognised variables, the path's included, appear only when such a variable is
// set, while the heading for the other entries is always there. The listing is still written and
// deleted.
TEST(EnvironmentViewer, EmptyEnvironmentShowsOnlyTheHeadings) {
    Viewer v({});
    v.run();
    for (int r = 1; r <= 24; ++r) {
        const std::string expected = r == 2    ? Row().at(25, "Current Environment Variables").str()
                                     : r == 20 ? Row().at(10, kSpecialLabel).str()
                                               : "";
        EXPECT_EQ(v.row(r), expected) << "row " << r;
    }
    EXPECT_EQ(v.row(25), Row().at(28, " Press a key to continue").str());
    EXPECT_EQ(v.machine.commands, kEndCommands);
    EXPECT_FALSE(std::filesystem::exists("config.000"));
}

TEST(EnvironmentViewer, ScratchFilesAreTheOwnersAloneAndDeletedAfterThePause) {
    Viewer v({"PATH=C:\\DOS", "SECRET=hunter2"});
    v.run();
    // No value means the file was already gone, or never made, at the first deletion; the test
    // stops here, since the comparisons below need both values.
    ASSERT_TRUE(v.machine.listingMode.has_value());
    ASSERT_TRUE(v.machine.pathListMode.has_value());
#ifndef _WIN32  // Windows keeps others out by an access list, not by mode bits
    EXPECT_EQ(*v.machine.listingMode, 0600u);
    EXPECT_EQ(*v.machine.pathListMode, 0600u);
#endif
    EXPECT_FALSE(std::filesystem::exists("config.000"));
    EXPECT_FALSE(std::filesystem::exists("chartemp.000"));
}

// The test arms the traps itself, in the menu's place. F2 and Down must wait in the queue in the
// order pressed, while Enter ends the pause. The empty type-ahead shows that no key was left there
// as well.
TEST(EnvironmentViewer, MenuKeysPressedMeanwhileStayHeldForTheMenu) {
    Viewer v({"PROMPT=$g"}, "f2 down enter");
    for (console::Trap trap : console::kTrapOrder) {
        console::arm(v.con, trap);
    }
    v.run();
    for (console::Trap trap : console::kTrapOrder) {
        EXPECT_TRUE(console::isArmed(v.con, trap));
    }
    EXPECT_EQ(v.con.keys.queue,
              (std::deque<console::Trap>{console::Trap::F2, console::Trap::Down}));
    EXPECT_TRUE(v.con.keys.typeAhead.empty());
}

// The comma in Z's value starts a new field holding only a control character. That field shows
// nothing but still takes the slot at column 25, so CR lands at column 40. PROMPT comes last to
// prove that reading went on past every control character.
TEST(EnvironmentViewer, AControlCharacterInAValueHidesNothingAfterIt) {
    Viewer v({"Z=x, \x1a", "CR=a\r  ", "KEY=-----END KEY-----\n", "PROMPT=$g"});
    ASSERT_NO_THROW(v.run());
    EXPECT_EQ(v.row(12), Row().at(10, kPromptLabel).at(44, "$g").str());
    EXPECT_EQ(v.row(22), Row().at(10, "Z=x").at(40, "CR=a").at(55, "KEY=-----END KEY-----").str());
}

// A login's environment: dozens of variables, some thousands of characters long, full of
// "=", ":", ";", commas, quotes and blanks.
std::vector<std::string> loginEnvironment() {
    std::string colours = "LS_COLORS=rs=0:di=01;34:ln=01;36:mh=00:pi=40;33:so=01;35:do=01;35:";
    // Adds numbered entries until the value reaches 3000 characters.
    for (int i = 0; colours.size() < 3000; ++i) {
        colours += "*.ext" + std::to_string(i) + "=01;3" + std::to_string(i % 8) + ":";
    }
    std::vector<std::string> env{
        "SHELL=/bin/bash",
        colours,
        "PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/usr/games",
        "LESSOPEN=| /usr/bin/lesspipe %s",
        "PS1=\"\\u@\\h:\\w\\$ \"",
        "\"QUOTED=\"a,b\"",
        "BLANKS=   ,   ",
        "COMMA_END=x,",
        "LIBVIRT_DEFAULT_URI=qemu:///system",
        "TMPDIR=/tmp/user/1000",
        "PROMPT_COMMAND=history -a; history -n; printf '\\033]0;%s\\007' \"$PWD\"",
        "INCLUDE=" + std::string(4000, 'i'),
        "COMSPEC=" + std::string(2500, ';'),
    };
    // The values grow by 20 characters each, from none to 780, so that they end at different
    // columns and the longer ones exceed a row of the screen.
    for (int i = 0; i < 40; ++i) {
        env.push_back("XDG_VAR_" + std::to_string(i) + "=/run/user/1000/" +
                      std::string(i * 20, 'v'));
    }
    return env;
}

// Only row 25 is compared. It must hold the prompt and nothing else, whatever the long values did
// to the rows above.
TEST(EnvironmentViewer, NeverFailsOnALoginEnvironment) {
    Viewer v(loginEnvironment());
    ASSERT_NO_THROW(v.run());
    EXPECT_EQ(v.row(25), Row().at(28, " Press a key to continue").str());
    EXPECT_EQ(v.machine.commands, kEndCommands);
    EXPECT_FALSE(std::filesystem::exists("config.000"));
    EXPECT_FALSE(std::filesystem::exists("chartemp.000"));
}

// The listing holds the whole environment: it goes on every way out of the viewer, and the
// scratch names are written as names, never through a link planted there.
TEST(EnvironmentViewer, ScratchFilesGoOnEveryWayOutAndLinksAreNotFollowed) {
    // The expected failure has three forms: no value when the viewer returns normally, an empty
    // string when it throws a failure without a message, and otherwise the message thrown. The
    // last field tells whether chartemp.000 must still be there as a directory afterwards.
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string_view keys;
        std::optional<std::string> failure;  // the message, or nothing for an end without one
        bool chartempIsDirectory = false;
    };
    // With no keys typed, the first case has nothing to end the pause with, so the viewer leaves
    // by a failure. In the second, the directory takes the scratch file's name; config.000 must
    // still go, and the directory must stay.
    std::vector<Case> cases = {
        {"the terminal gone at the key pause", [] {}, "", std::string(), false},
        {"a directory named chartemp.000",
         [] { std::filesystem::create_directory("chartemp.000"); }, "enter",
         std::string("Path/File access error"), true},
    };
#ifndef _WIN32  // the Windows build's standard library makes no symbolic links
    // Both names lead to one file, so a write through either link would change its contents, which
    // are compared at the end.
    const auto plantLinks = [] {
        std::filesystem::create_symlink("victim", "config.000");
        std::filesystem::create_symlink("victim", "chartemp.000");
    };
    cases.push_back({"planted links", plantLinks, "enter", std::nullopt, false});
#endif
    for (const auto& c : cases) {
        const testing_support::StopRequestReset reset;
        // Built before the files are planted, because the relative names below must fall in this
        // case's own fresh directory. A directory left by one case would otherwise block the link
        // of the same name in the next.
        Viewer v({"PATH=C:\\DOS;C:\\BIN", "SECRET=hunter2"}, c.keys);
        testing_support::writeFile("victim", "precious");
        c.prepare();
        std::optional<std::string> failure;
        try {
            // Called directly rather than through run(), which expects a pause and would let the
            // failure escape before the files are checked.
            info::showEnvironment(v.con);
        } catch (const console::Failure& f) {
            failure = f.message;
        }
        EXPECT_EQ(failure, c.failure) << c.what;
        // This check follows links, so a planted link left in place counts as existing as long as
        // its target does.
        EXPECT_FALSE(std::filesystem::exists("config.000")) << c.what;
        EXPECT_EQ(std::filesystem::is_directory("chartemp.000"), c.chartempIsDirectory) << c.what;
        EXPECT_EQ(std::filesystem::exists("chartemp.000"), c.chartempIsDirectory) << c.what;
        EXPECT_EQ(testing_support::readFile("victim"), "precious") << c.what;
        EXPECT_TRUE(testing_support::hiddenNames(".").empty()) << c.what;
    }
}

}  // namespace
