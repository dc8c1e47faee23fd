// The terminal room's reader of compiled entries and its expander against the terminfo
// library, for every entry of the system's database (ncurses-base and ncurses-term): every
// capability each entry holds, and every string the renderer expands with the parameters it
// passes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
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
#include "terminal/terminfo_entry.hpp"
#include "terminal/terminfo_names.hpp"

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

// The database of ncurses-term holds well over a thousand entries; ncurses-base alone a few
// dozen.
constexpr std::size_t kFullDatabase = 1000;

// Each distinct string of each capability, with an entry that has it.
std::map<std::pair<std::string, std::string>, std::string> distinctStrings(
    const std::set<std::string>& entries) {
    std::map<std::pair<std::string, std::string>, std::string> strings;
    for (const std::string& name : entries) {
        const auto found = platform::posix::readTerminfo(name.c_str(), {});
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

// An entry's extended names of one kind: first, then count of them.
std::set<std::string> nameSet(const std::vector<std::string_view>& names, std::size_t first,
                              std::size_t count) {
    std::set<std::string> out;
    for (std::size_t i = first; i < first + count && i < names.size(); ++i) {
        out.emplace(names[i]);
    }
    return out;
}

}  // namespace

// <term.h> defines a macro for every long capability name: it comes last.
#include <term.h>

namespace {

std::set<std::string> libraryNameSet(std::size_t first, std::size_t count) {
    std::set<std::string> out;
    for (std::size_t i = first; i < first + count; ++i) {
        out.emplace(cur_term->type.ext_Names[i]);
    }
    return out;
}

// The library's reading of the entry that setupterm made current, against ours: the same
// extended names of each kind, and the same value of every capability, predefined or not.
void expectSameEntry(const std::string& term, const terminal::TerminfoEntry& ours) {
    const TERMTYPE& theirs = cur_term->type;
    const auto extended = terminal::terminfoExtendedNames(ours);
    const std::size_t flags = ours.extFlagCount;
    const std::size_t numbers = ours.extNumberCount;
    EXPECT_EQ(nameSet(extended, 0, flags), libraryNameSet(0, theirs.ext_Booleans)) << term;
    EXPECT_EQ(nameSet(extended, flags, numbers),
              libraryNameSet(theirs.ext_Booleans, theirs.ext_Numbers))
        << term;
    EXPECT_EQ(nameSet(extended, flags + numbers, ours.extStringCount),
              libraryNameSet(theirs.ext_Booleans + theirs.ext_Numbers, theirs.ext_Strings))
        << term;

    std::vector<std::string> flagNames(terminal::kFlagNames.begin(), terminal::kFlagNames.end());
    std::vector<std::string> numberNames(terminal::kNumberNames.begin(),
                                         terminal::kNumberNames.end());
    std::vector<std::string> stringNames(terminal::kStringNames.begin(),
                                         terminal::kStringNames.end());
    for (std::size_t i = 0; i < extended.size(); ++i) {
        auto& kind = i < flags ? flagNames : i < flags + numbers ? numberNames : stringNames;
        kind.emplace_back(extended[i]);
    }
    for (const std::string& name : flagNames) {
        EXPECT_EQ(terminal::terminfoFlag(ours, name), tigetflag(name.c_str()) > 0)
            << term << " " << name;
    }
    for (const std::string& name : numberNames) {
        if (name == "cols" || name == "lines") {
            continue;  // the library gives the screen's size there, or 80 by 24
        }
        EXPECT_EQ(terminal::terminfoNumber(ours, name), std::max(tigetnum(name.c_str()), -1))
            << term << " " << name;
    }
    for (const std::string& name : stringNames) {
        const char* value = tigetstr(name.c_str());
        const auto mine = terminal::terminfoString(ours, name);
        // (char*)-1 is tigetstr's answer for a name that is no string capability.
        ASSERT_NE(value, reinterpret_cast<char*>(-1))  // NOLINT(performance-no-int-to-ptr)
            << term << " " << name;
        ASSERT_EQ(mine.has_value(), value != nullptr) << term << " " << name;
        if (value != nullptr) {
            EXPECT_EQ(*mine, value) << term << " " << name;
        }
    }
}

TEST(TerminfoLibrary, ReadAsTheLibraryReadsEveryInstalledEntry) {
    const auto entries = installedEntries();
    if (entries.size() < kFullDatabase) {
        GTEST_SKIP() << "the terminfo database (ncurses-term) is not installed";
    }
    std::size_t checked = 0;
    std::size_t refused = 0;
    for (const std::string& term : entries) {
        const auto ours = platform::posix::findTerminfo(term);
        int status = 0;
        if (setupterm(term.c_str(), -1, &status) != 0) {
            // The library refuses a hardcopy or generic entry, which the program refuses too.
            if (cur_term != nullptr) {
                del_curterm(cur_term);
            }
            ASSERT_TRUE(ours) << term << ": in the database, but not found";
            EXPECT_TRUE(terminal::terminfoFlag(*ours, "hc") || terminal::terminfoFlag(*ours, "gn"))
                << term;
            EXPECT_FALSE(platform::posix::readTerminfo(term.c_str(), {})) << term;
            ++refused;
            continue;
        }
        ASSERT_TRUE(ours) << term << ": the library reads it, the program does not";
        expectSameEntry(term, *ours);
        del_curterm(cur_term);
        ++checked;
        if (HasFatalFailure()) {
            return;
        }
    }
    std::cout << "terminfo entries checked against the library: " << checked << " (and " << refused
              << " hardcopy or generic ones both refuse)\n";
}

// A string parameter (%s, %l) is a pointer to tparm, which the renderer never passes.
bool takesText(const std::string& cap) {
    return cap.find("%s") != std::string::npos || cap.find("%l") != std::string::npos;
}

TEST(TerminfoLibrary, ExpandedAsTparmForEveryInstalledEntry) {
    const auto entries = installedEntries();
    if (entries.size() < kFullDatabase) {
        GTEST_SKIP() << "the terminfo database (ncurses-term) is not installed";
    }
    const auto strings = distinctStrings(entries);
    ASSERT_GT(strings.size(), 100U);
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
    std::set<std::string> entriesExpanded;
    for (const auto& [key, entry] : strings) {
        const auto& [cap, text] = key;
        if (takesText(text)) {
            continue;
        }
        entriesExpanded.insert(entry);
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
    std::cout << "distinct parameter strings expanded as the library does: " << strings.size()
              << " (from " << entriesExpanded.size() << " entries)\n";
}

}  // namespace
