#pragma once
// The program's temporary files are named ".bootmenu~NAME.XXXXXX" beside their target, so a
// later run can tell them from the user's files (removeLeftoverTemporaries in files.hpp).

#include <string>

namespace platform::posix {

// Creates a new file of a name like ".bootmenu~leaf.XXXXXX" in the directory dir, readable by
// its owner alone; never through a link, never an existing file (O_EXCL). The descriptor, or
// -1 with errno; name receives the file's name.
int createTemporary(int dir, const std::string& leaf, std::string& name);

// Ends a switch of several files (switch_set.hpp names them) that a killed run left in the
// directory dirFd (shown as dir in the line for the user): a whole set of ready copies is put in
// place, in its order, and the old files' second names go; a set not whole, or one being put back,
// is undone (the old files back, the copies gone). Only this user's regular files of those names
// are touched, and nothing while a live run holds one of the copies. done receives a line for the
// user saying what was done; empty when nothing was found.
void finishInterruptedSwitch(int dirFd, const std::string& dir, std::string& done);

}  // namespace platform::posix
