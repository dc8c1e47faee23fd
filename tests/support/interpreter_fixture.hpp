#pragma once
// The fixture of the interpreter's tests: a working directory with a switch's files, the menu
// file and its temporary, and drive C (the folder drive_c) with a start-up file of each kind.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/interpreter.hpp"
#include "support/temp_dir.hpp"

namespace testing_support {

inline constexpr const char* kCopied = "        1 file(s) copied\r\n";
inline constexpr const char* kNoneCopied = "        0 file(s) copied\r\n";
inline const std::vector<std::string> kEnvironment{"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS;C:\\",
                                                   "PROMPT=$p$g", "EMPTY="};
inline constexpr const char* kListing =
    "COMSPEC=C:\\COMMAND.COM\r\nPATH=C:\\DOS;C:\\\r\nPROMPT=$p$g\r\nEMPTY=\r\n";

// A command line, what it must write and how it must end.
struct Case {
    const char* line;
    std::string output;
    platform::CommandOutcome outcome;
    // Files afterwards: their content, or nullopt for a file that must not exist.
    std::vector<std::pair<const char*, std::optional<std::string>>> files;
};

class InterpreterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.emplace();
        std::filesystem::create_directories("drive_c/Dos");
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

    // Each case in a fresh directory; none leaves a temporary file behind.
    void runCases(std::span<const Case> cases) {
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

  protected:
    // Optional so that a test can start again in a fresh directory.
    std::optional<TempDir> dir_;
    platform::InterpreterContext context_{"drive_c", kEnvironment};
};

}  // namespace testing_support
