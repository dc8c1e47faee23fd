#pragma once
// A unified diff of two texts, line by line, with three lines of context, as diff -u shows it.
// The edit script is Myers' shortest one, found in linear space (the middle snake, divide and
// conquer), after the lines that occur in one text only are set aside as changed; its time is
// bounded for texts that share few lines.

#include <functional>
#include <string_view>

namespace cli {

// Gives each line of the diff from "from" to "to" to "line", headed "--- fromName" and
// "+++ toName"; gives nothing and returns false when the texts are the same. Lines keep their
// bytes but lose their line ends (LF or CR LF); a last line without one is followed by
// "\ No newline at end of file". The memory used grows with the texts' lines, not with their
// product.
bool unifiedDiff(std::string_view from, std::string_view to, std::string_view fromName,
                 std::string_view toName, const std::function<void(std::string_view)>& line);

}  // namespace cli
