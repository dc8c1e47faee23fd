#pragma once
// The order in which a set of files in one directory is put in place (switch_set.hpp), written
// once: each platform gives its own file operations as the steps below.

#include <cstddef>
#include <vector>

#include "platform/files.hpp"

namespace platform::set {

// The operations on the I-th file of the set, each given the platform's context. The optional
// ones (may be null) make a directory's renames durable.
struct CommitSteps {
    void* context = nullptr;
    std::size_t count = 0;
    // Its copy written and flushed, its target still what was checked and one a rename may
    // replace.
    FileError (*check)(void*, std::size_t) = nullptr;
    // Its copy (closed where it must be) renamed to its ready name, never over a file there.
    FileError (*makeReady)(void*, std::size_t) = nullptr;
    void (*readyDone)(void*) = nullptr;
    // Whether its target was there when the set began.
    bool (*existed)(void*, std::size_t) = nullptr;
    // The old file given its second name: kept false, with None, where the file system has no
    // hard links.
    FileError (*keepAside)(void*, std::size_t, bool& kept) = nullptr;
    void (*dropAside)(void*, std::size_t) = nullptr;
    // Its ready copy renamed over its target.
    FileError (*place)(void*, std::size_t) = nullptr;
    void (*placedAll)(void*) = nullptr;
    // Once the whole set is in place.
    void (*finish)(void*, std::size_t) = nullptr;
    // The last copy renamed to its undo name, before any old file is put back.
    void (*markUndo)(void*) = nullptr;
    // The old file back from its second name over the new one; the new file removed where there
    // was none.
    bool (*putBack)(void*, std::size_t) = nullptr;
    bool (*removeNew)(void*, std::size_t) = nullptr;
    void (*abandon)(void*, std::size_t) = nullptr;
    void (*undone)(void*) = nullptr;
};

// Puts the set in place (the contract of SafeWriter::commitAllInDirectory once the writers are
// known to be a set): failed receives the index of the file that failed, inPlace the files
// whose new contents are in place, error the cause. Always true.
bool commitSet(const CommitSteps& steps, std::size_t& failed, std::vector<std::size_t>& inPlace,
               FileError& error);

}  // namespace platform::set
