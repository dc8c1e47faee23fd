#pragma once
// The program's temporary files are named ".bootmenu~NAME.XXXXXX" beside their target, so a
// later run can tell them from the user's files (removeLeftoverTemporaries in files.hpp).

#include <string>

namespace platform::posix {

// Creates a new file of a name like ".bootmenu~leaf.XXXXXX" in the directory dir, readable by
// its owner alone; never through a link, never an existing file (O_EXCL). The descriptor, or
// -1 with errno; name receives the file's name.
int createTemporary(int dir, const std::string& leaf, std::string& name);

}  // namespace platform::posix
