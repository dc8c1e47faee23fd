/*
 * Runs shell commands against a fake platform and checks three things: the length limit, what the
 * terminal shows before the command runs, and where its output lands. Each test builds a console
 * over a fake, runs a line or two, and then compares the lines the fake recorded, the composed
 * frame and the cursor. The scripted fake saves the present count and the last frame inside the
 * call itself, because that moment cannot be observed once the call has returned.
 */
#include "console/shell_command.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/call_site.hpp"
#include "console/console.hpp"
#include "console/failure.hpp"
#include "console/screen.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/screen_dump.hpp"

namespace {

using testing_support::textRow;

// Answers every command line with a set result and notes what the terminal showed then.
class ScriptedCommands : public platform::FakePlatform {
  public:
    platform::CommandResult runCommand(std::string_view line) override {
        commands.emplace_back(line);
        presentsBeforeRun = presents;
        frameBeforeRun = lastFrame;
        return result;
    }
    platform::CommandResult result;
    // No real count of presents is negative, so a command that never ran cannot match the expected
    // 1.
    int presentsBeforeRun = -1;
    platform::Frame frameBeforeRun;
};

TEST(ShellCommand, OverlongLineFailsWithoutRunning) {
    platform::FakePlatform fake;
    console::Console con(fake);
    const std::string overlong = "copy " + std::string(120, 'a');
    // "copy " is 5 characters and the letters are 120, one character over the longest line that is
    // accepted.
    ASSERT_EQ(overlong.size(), 125u);
    auto where = console::CallSite::here();
    try {
        console::shellCommand(con, overlong, where);
        ADD_FAILURE() << "no failure";
    } catch (const console::Failure& failure) {
        EXPECT_EQ(failure.message, "Illegal function call");
        EXPECT_EQ(failure.location.line(), where.line());
    }
    EXPECT_TRUE(fake.commands.empty());

    // 124 characters are still a command line.
    console::shellCommand(con, overlong.substr(1));
    // Dropping the first letter leaves 124 characters. The list holds this line alone, so the
    // refused one was not recorded.
    EXPECT_EQ(fake.commands, std::vector<std::string>{overlong.substr(1)});
}

TEST(ShellCommand, ShowsTheScreenThenPrintsTheOutputAtTheCursor) {
    ScriptedCommands fake;
    fake.result = {"line one\r\nline two", platform::CommandOutcome::WriteFailed};
    console::Console con(fake);
    console::locate(con, 3, 5);
    console::putText(con, "Copying");

    EXPECT_EQ(console::shellCommand(con, "copy a b").outcome,
              platform::CommandOutcome::WriteFailed);

    EXPECT_EQ(fake.presentsBeforeRun, 1);
    EXPECT_EQ(textRow(fake.frameBeforeRun, 3).substr(4, 7), "Copying");
    auto frame = console::composeFrame(con);
    // "Copying" fills columns 5 to 11 and "line one" follows at once in 12 to 19, 15 characters in
    // all. The output has no line end after "line two", so the cursor stays at column 9 of row 4.
    EXPECT_EQ(textRow(frame, 3).substr(4, 15), "Copyingline one");
    EXPECT_EQ(textRow(frame, 4).substr(0, 9), "line two ");
    EXPECT_EQ(con.screen.row, 4);
    EXPECT_EQ(con.screen.col, 9);
}

TEST(ShellCommand, RunsThroughTheInterpreter) {
    platform::FakePlatform fake;
    fake.env = {"COMSPEC=C:\\COMMAND.COM", "PROMPT=$p$g"};
    console::Console con(fake);
    console::shellCommand(con, "set");
    EXPECT_EQ(fake.commands, std::vector<std::string>{"set"});
    auto frame = console::composeFrame(con);
    EXPECT_EQ(textRow(frame, 1).substr(0, 22), "COMSPEC=C:\\COMMAND.COM");
    EXPECT_EQ(textRow(frame, 2).substr(0, 11), "PROMPT=$p$g");
    EXPECT_EQ(con.screen.row, 3);
    EXPECT_EQ(con.screen.col, 1);
}

}  // namespace
