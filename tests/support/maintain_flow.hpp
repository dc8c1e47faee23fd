#pragma once
// The fixture of the F3 flow's tests: a working directory with a menu file, slot 3's two files
// and drive C, the fake machine and its console.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "console/failure.hpp"
#include "console/field_reader.hpp"
#include "console/text_file.hpp"
#include "maintain/edit_description.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/stop_request.hpp"
#include "support/temp_dir.hpp"

namespace testing_support {

namespace fs = std::filesystem;
using platform::Colour;

inline std::vector<std::string> fieldsOf(std::string bytes) {
    auto reader = console::TextReader::fromString(std::move(bytes));
    std::vector<std::string> fields;
    while (auto field = console::readField(reader)) {
        fields.push_back(std::move(*field));
    }
    return fields;
}

// The F3 flow in a fresh working directory, driven through the fake terminal.
class MaintainFlow : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory("drive_c");
        writeFile("drive_c/config.sys", "REM Level two\r\nFILES=20\r\n");
        std::string menu;
        for (int n = 1; n <= 20; ++n) {
            menu += "Old " + std::to_string(n) + "\r\n";
        }
        writeFile("bootmenu.da$", menu);
        writeFile("syscfg.003", kOldConfig);
        writeFile("sysexec.003", kOldBatch);
    }

    std::string row(int r, int from = 1, int to = console::kCols) const {
        std::string out;
        for (int c = from; c <= to; ++c) {
            out += static_cast<char>(con.screen.at(r, c).ch);
        }
        while (!out.empty() && out.back() == ' ') {
            out.pop_back();
        }
        return out;
    }
    Colour colourAt(int r, int c) const { return con.screen.at(r, c).colour; }

    // Runs the flow for the slot until the typed answers run out; returns the failure that
    // stopped it (the hang-up of a used-up script, a break or a failure report).
    console::Failure stopped(int slot) {
        try {
            maintain::confirmMenuEdit(con, slot);
        } catch (const console::Failure& failure) {
            console::abandonFiles(con);
            platform::clearStop();  // the hang-up of a used-up script is not the next case's
            return failure;
        }
        ADD_FAILURE() << "the flow ended without a failure";
        return console::Failure("none");
    }

    static constexpr const char* kOldConfig =
        "DEVICE=C:\\DOS\\HIMEM.SYS\r\n"
        "COUNTRY=049,850,C:\\DOS\\COUNTRY.SYS\r\n"
        "    BUFFERS=20\r\n"
        "\"SHELL=C:\\COMMAND.COM\"\r\n"
        "\r\n";
    static constexpr const char* kOldBatch = "@ECHO OFF\r\nPATH C:\\DOS\r\n";

    testing_support::TempDir dir;
    platform::FakePlatform fake;
    console::Console con{fake};
};

// Answers that reach the new description of slot 3 and type it.
inline void typeDescription(platform::FakePlatform& fake, std::string_view text) {
    fake.typeText("y\r");
    fake.typeText("y\r");
    fake.typeText(std::string(text) + "\r");
}

}  // namespace testing_support
