#pragma once
// A unified diff of two texts, line by line (Myers' shortest edit script), with three lines of
// context, as diff -u shows it.

#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The lines of the diff from "from" to "to", headed "--- fromName" and "+++ toName"; empty when
// the texts are the same. Lines keep their bytes but lose their line ends (LF or CR LF); a
// last line without one is followed by "\ No newline at end of file".
std::vector<std::string> unifiedDiff(std::string_view from, std::string_view to,
                                     std::string_view fromName, std::string_view toName);

}  // namespace cli
