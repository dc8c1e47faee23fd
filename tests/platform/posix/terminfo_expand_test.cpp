// The terminal's own expander against ncurses' tparm, for every entry of the system's terminfo
// database and every string of the capability table that takes parameters.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "platform/posix/terminfo.hpp"
#include "terminal/capabilities.hpp"
#include "terminal/expand.hpp"

namespace {

using terminal::CapKind;
using terminal::kCapabilities;
using terminal::TerminalCaps;

// The names of the entries in the system's databases.
std::set<std::string> installedEntries() {
    std::set<std::string> names;
    for (const char* dir : {"/usr/share/terminfo", "/lib/terminfo", "/etc/terminfo"}) {
        std::error_code error;
        for (const auto& file : std::filesystem::recursive_directory_iterator(dir, error)) {
            if (file.is_regular_file(error) && file.path().parent_path() != dir) {
                names.insert(file.path().filename().string());
            }
        }
    }
    return names;
}

// Each distinct string of each capability, with an entry that has it.
std::map<std::pair<std::string, std::string>, std::string> distinctStrings() {
    std::map<std::pair<std::string, std::string>, std::string> strings;
    for (const std::string& name : installedEntries()) {
        const auto found = platform::posix::readTerminfo(name.c_str(), -1, {});
        if (!found) {
            continue;  // no cursor addressing: the renderer never runs there
        }
        for (const auto& cap : kCapabilities) {
            if (cap.kind != CapKind::String) {
                continue;
            }
            const std::string& text =
                found->caps.*std::get<std::string TerminalCaps::*>(cap.member);
            if (text.find('%') != std::string::npos) {
                strings.emplace(std::make_pair(cap.name, text), name);
            }
        }
    }
    return strings;
}

}  // namespace

// <term.h> defines a macro for every long capability name: it comes last.
#include <term.h>

namespace {

// A string parameter (%s, %l) is a pointer to tparm, which the renderer never passes.
bool takesText(const std::string& cap) {
    return cap.find("%s") != std::string::npos || cap.find("%l") != std::string::npos;
}

TEST(TerminfoExpand, AsTparmForEveryInstalledEntry) {
    const auto strings = distinctStrings();
    ASSERT_GT(strings.size(), 100U) << "the terminfo database (ncurses-term) is not installed";
    // Rows and columns of an 80x25 screen and about it, bytes where %c adds a space or a
    // letter and passes 127, 255 or 256, and a negative number.
    std::vector<int> values(26);
    for (int i = 0; i < 26; ++i) {
        values[static_cast<std::size_t>(i)] = i;
    }
    for (int v : {-1, 30,  31,  32,  33,  63,  64,  79,  80,  81,  95,   96,
                  99, 100, 127, 128, 160, 223, 224, 225, 255, 256, 1000, 4096}) {
        values.push_back(v);
    }
    for (const auto& [key, entry] : strings) {
        const auto& [cap, text] = key;
        if (takesText(text)) {
            continue;
        }
        for (int p1 : values) {
            for (int p2 : values) {
                const char* theirs = tiparm(text.c_str(), p1, p2, 0, 0, 0, 0, 0, 0, 0);
                ASSERT_NE(theirs, nullptr) << entry << " " << cap;
                ASSERT_EQ(terminal::expand(text, p1, p2), std::string(theirs))
                    << entry << " " << cap << "=" << testing::PrintToString(text) << " (" << p1
                    << ", " << p2 << ")";
            }
        }
    }
}

}  // namespace
