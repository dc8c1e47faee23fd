#pragma once
// The six environment variables the viewer gives a labelled line of their own.

#include <cstddef>
#include <string_view>

namespace info {

enum class Shown : unsigned char {
    SeparatedList,  // ";" shown as ", "
    PlainText,      // the value as it stands
    PathList,       // one element per grid cell
};

struct RecognisedVariable {
    std::string_view name;  // compared with the entry's leading characters
    std::size_t dropped;    // leading characters of the entry not shown
    std::string_view label;
    int row;
    Shown shown;
};

// The first variable whose name the entry begins with, byte for byte (ignoreCase: ASCII
// letters without regard to case, as Windows takes names); nullptr for none. Only the name's
// own characters are compared, so LIBRARY=... is taken for LIB.
const RecognisedVariable* findRecognised(std::string_view entry, bool ignoreCase = false);

}  // namespace info
