#pragma once
// The program's temporary files are named ".bootmenu~NAME.XXXXXX" beside their target, so a
// later run can tell them from the user's files (removeLeftoverTemporaries in files.hpp).

#include <string>
#include <string_view>

namespace platform::posix {

// Creates a new file of a name like ".bootmenu~leaf.XXXXXX" in the directory dir, readable by
// its owner alone; never through a link, never an existing file (O_EXCL). The descriptor, or
// -1 with errno; name receives the file's name.
int createTemporary(int dir, const std::string& leaf, std::string& name);

// The names a switch of several files in one directory gives them there, in the same form with
// fixed endings the random ones never have: ".bootmenu~LEAF.ready-I-N" (the I-th of N new
// files, written and flushed: the N-th there means the set is whole), ".bootmenu~LEAF.old"
// (the old file, a second name kept until every new file is in place) and ".bootmenu~LEAF.undo"
// (the N-th ready copy while a switch that failed part way puts the old files back).
enum class TemporaryKind { None, Partial, Ready, Aside, Undo };
struct TemporaryName {
    TemporaryKind kind = TemporaryKind::None;
    std::string leaf;  // the name of the file it stands beside
    int index = 0;     // Ready: its place in the order the set is put in place, from 1
    int count = 0;     // Ready: how many files the set has
};
TemporaryName parseTemporaryName(std::string_view name);
std::string readyName(const std::string& leaf, int index, int count);
std::string asideName(const std::string& leaf);
std::string undoName(const std::string& leaf);
// The longest leaf those names are made for; a longer one is not switched as part of a set.
constexpr std::size_t kLongestSetLeaf = 200;

// Ends a switch of several files that a killed run left in the directory dirFd (shown as dir
// in the line for the user): a whole set of ready copies is put in place, in its order, and
// the old files' second names go; a set not whole, or one being put back, is undone (the old
// files back, the copies gone). Only this user's regular files of those names are touched,
// and nothing while a live run holds one of the copies. done receives a line for the user
// saying what was done; empty when nothing was found.
void finishInterruptedSwitch(int dirFd, const std::string& dir, std::string& done);

}  // namespace platform::posix
