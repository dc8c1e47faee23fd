// A set of files in one directory put in place in a fixed order: ready names, second names,
// into place, and the old files put back when a rename is refused part way.

#include "platform/generic/set_commit.hpp"

namespace platform::set {

bool commitSet(const CommitSteps& steps, std::size_t& failed, std::vector<std::size_t>& inPlace,
               FileError& error) {
    void* const context = steps.context;
    const std::size_t n = steps.count;
    std::vector<bool> aside(n, false);
    const auto optional = [context](void (*step)(void*)) {
        if (step != nullptr) {
            step(context);
        }
    };
    // Undone from the last copy back: once the N-th ready name is gone the set is not whole,
    // and a run killed meanwhile leaves nothing that the next one would put in place.
    const auto giveUp = [&](std::size_t at, FileError why) {
        for (std::size_t i = n; i-- > 0;) {
            if (aside[i]) {
                steps.dropAside(context, i);
            }
            steps.abandon(context, i);  // the first, which may hold the directory, last
        }
        failed = at;
        error = why;
        return true;
    };

    // Every copy written and flushed, every target still one a rename may replace, before
    // anything is renamed.
    for (std::size_t i = 0; i < n; ++i) {
        if (const FileError checked = steps.check(context, i); checked != FileError::None) {
            return giveUp(i, checked);
        }
    }
    // Each copy takes its ready name in order; with the last one there the set is whole.
    for (std::size_t i = 0; i < n; ++i) {
        if (const FileError renamed = steps.makeReady(context, i); renamed != FileError::None) {
            return giveUp(i, renamed);
        }
    }
    optional(steps.readyDone);
    // The old files keep a second name until every new one is in place. A file system without
    // hard links keeps none: that file cannot be put back if a later one fails.
    for (std::size_t i = 0; i < n; ++i) {
        if (!steps.existed(context, i)) {
            continue;
        }
        bool kept = false;
        if (const FileError linked = steps.keepAside(context, i, kept); linked != FileError::None) {
            return giveUp(i, linked);
        }
        aside[i] = kept;
    }
    // In place, in order.
    std::size_t placed = 0;
    FileError refused = FileError::None;
    for (; placed < n; ++placed) {
        refused = steps.place(context, placed);
        if (refused != FileError::None) {
            break;
        }
    }
    if (placed == n) {
        optional(steps.placedAll);
        for (std::size_t i = 0; i < n; ++i) {
            if (aside[i]) {
                steps.dropAside(context, i);
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            steps.finish(context, i);
            inPlace.push_back(i);
        }
        error = FileError::None;
        return true;
    }

    // A rename refused part way: the last copy takes the undo name first, so that a run
    // killed from here on puts the old files back too; then each placed file gets its old one
    // back, a new file that had none is removed.
    steps.markUndo(context);
    for (std::size_t i = placed; i-- > 0;) {
        const bool back = aside[i] ? steps.putBack(context, i)
                                   : !steps.existed(context, i) && steps.removeNew(context, i);
        if (back) {
            aside[i] = false;
        } else {
            inPlace.insert(inPlace.begin(), i);
        }
    }
    for (std::size_t i = 0; i < placed; ++i) {
        aside[i] = false;  // an old file that could not go back keeps its second name
    }
    giveUp(placed, refused);
    optional(steps.undone);
    return true;
}

}  // namespace platform::set
