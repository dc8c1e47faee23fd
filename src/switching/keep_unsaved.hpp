#pragma once
// Nothing on drive C is lost by a switch: start-up files that no slot holds are kept first.

#include <span>
#include <string>
#include <vector>

#include "console/console.hpp"

namespace switching {

struct NamedBytes {
    std::string dosName;
    std::string bytes;
};

// Writes each file to a temporary file beside it and, once every one is written, puts them in
// place one after the other, while a request to end waits. A failure names its file; a file
// not yet put in place keeps its old content.
void writeFiles(console::Console& con, std::span<const NamedBytes> files);

// The names the start-up files are kept under.
inline constexpr const char* kKeptBatch = "c:\\autoexec.bak";
inline constexpr const char* kKeptConfig = "c:\\config.bak";

// Called before slot's pair replaces drive C's: when drive C's start-up files are held by no
// slot byte for byte, they are copied to c:\autoexec.bak and c:\config.bak (the ones there
// are). Nothing is done when the slot has neither file, since then nothing is replaced.
// Returns the names the files were kept under, none when nothing was kept.
std::vector<std::string> keepUnsavedPair(console::Console& con, int slot);
// The sentence that says under which names start-up files were kept; empty for none.
std::string keptSentence(const std::vector<std::string>& kept);
// The sentence about what the last keepUnsavedPair kept; empty when it kept nothing.
const std::string& keptPairNote();

}  // namespace switching
