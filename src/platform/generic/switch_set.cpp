// The names of a set switched in one directory, and how the next run ends one a killed run
// left (switch_set.hpp).

#include "platform/switch_set.hpp"

#include <algorithm>

namespace platform::set {

namespace {

constexpr std::string_view kPrefix = ".bootmenu~";
constexpr std::string_view kReadyEnding = ".ready-";
constexpr std::string_view kAsideEnding = ".old";
constexpr std::string_view kUndoEnding = ".undo";

// "I-N" with 1 <= I <= N <= 9.
bool parseOrdinal(std::string_view text, int& index, int& count) {
    // Both numbers are single digits, so the length alone rules out longer ones: 2-3 gives index 2
    // and count 3, while 3-2 and 0-2 are refused.
    if (text.size() != 3 || text[1] != '-' || text[0] < '1' || text[0] > '9' || text[2] < '1' ||
        text[2] > '9' || text[0] > text[2]) {
        return false;
    }
    index = text[0] - '0';
    count = text[2] - '0';
    return true;
}

}  // namespace

// Takes a name apart into its kind and the leaf it stands for, the inverse of the three functions
// below. A name that fits no pattern comes back as a default SetName.
SetName parseSetName(std::string_view name) {
    SetName parsed;
    if (!name.starts_with(kPrefix)) {
        return parsed;
    }
    const std::string_view rest = name.substr(kPrefix.size());
    for (const auto& [ending, kind] :
         {std::pair{kAsideEnding, Kind::Aside}, std::pair{kUndoEnding, Kind::Undo}}) {
        // The strict comparison demands at least one character of leaf between prefix and ending.
        if (rest.size() > ending.size() && rest.ends_with(ending)) {
            parsed.kind = kind;
            parsed.leaf = std::string(rest.substr(0, rest.size() - ending.size()));
            return parsed;
        }
    }
    // The last occurrence counts, so a leaf may hold the same text itself: after the prefix,
    // a.ready-b.ready-1-2 has the leaf a.ready-b.
    const std::size_t ready = rest.rfind(kReadyEnding);
    if (ready != std::string_view::npos && ready > 0 &&
        parseOrdinal(rest.substr(ready + kReadyEnding.size()), parsed.index, parsed.count)) {
        parsed.kind = Kind::Ready;
        parsed.leaf = std::string(rest.substr(0, ready));
    }
    return parsed;
}

// index and count must lie in 1 to 9, as each becomes one digit: leaf a.txt with 1 and 2 gives
// .bootmenu~a.txt.ready-1-2, which parseSetName reads back.
std::string readyName(std::string_view leaf, int index, int count) {
    return std::string(kPrefix) + std::string(leaf) + std::string(kReadyEnding) +
           static_cast<char>('0' + index) + '-' + static_cast<char>('0' + count);
}

std::string asideName(std::string_view leaf) {
    return std::string(kPrefix) + std::string(leaf) + std::string(kAsideEnding);
}

std::string undoName(std::string_view leaf) {
    return std::string(kPrefix) + std::string(leaf) + std::string(kUndoEnding);
}

// Decides from the names alone how to end a switch, without touching a file; carryOut performs the
// steps. The last ready copy without an undo mark means Finish, old files alone mean Tidy, and any
// other mix means Undo. With 1-2 there but 2-2 missing, for example, the set never became whole
// and is undone.
Plan planRecovery(std::span<const Found> found) {
    struct Named {
        const Found* found;
        SetName parsed;
    };
    std::vector<Named> ready;
    std::vector<Named> asides;
    std::vector<Named> undos;
    for (const Found& f : found) {
        SetName parsed = parseSetName(f.name);
        // An old file whose leaf is missing is left out of the plan, so it is not removed when it
        // may be the last copy of its contents.
        if (parsed.kind == Kind::None || (parsed.kind == Kind::Aside && !f.leafThere)) {
            continue;
        }
        // A live run's copy: its switch is under way, and nothing of it is touched.
        if (f.live && parsed.kind != Kind::Aside) {
            return {};
        }
        // This comes after the live test, so that a live copy stops the recovery even when it is
        // not ours.
        if (!f.ours) {
            continue;
        }
        (parsed.kind == Kind::Ready   ? ready
         : parsed.kind == Kind::Aside ? asides
                                      : undos)
            .push_back({&f, std::move(parsed)});
    }
    Plan plan;
    if (ready.empty() && asides.empty() && undos.empty()) {
        return plan;
    }
    // The N-th copy of N is renamed last, after every copy before it was written and flushed:
    // with it there the set is whole, and the old files were kept aside before any went.
    const bool whole = undos.empty() && std::any_of(ready.begin(), ready.end(), [](const Named& r) {
                           return r.parsed.index == r.parsed.count;
                       });
    if (whole) {
        plan.outcome = Outcome::Finish;
        // The N-th copy must go last: should this run be killed too, that copy is still there and
        // the next run again sees a whole set. The steps are not marked always, so a failed rename
        // also holds back the later copies and the removal of the old files.
        std::sort(ready.begin(), ready.end(),
                  [](const Named& a, const Named& b) { return a.parsed.index < b.parsed.index; });
        for (const Named& copy : ready) {
            plan.steps.push_back({Action::Rename, copy.found->name, copy.parsed.leaf, false});
        }
        for (const Named& aside : asides) {
            plan.steps.push_back({Action::Remove, aside.found->name, {}, false});
        }
        return plan;
    }
    if (ready.empty() && undos.empty()) {
        plan.outcome = Outcome::Tidy;
        for (const Named& aside : asides) {
            plan.steps.push_back({Action::Remove, aside.found->name, {}, false});
        }
        return plan;
    }
    // Undone: each old file back under its name (over the new one where that is in place, or
    // only its second name dropped where the old file never left), every copy removed, and the
    // undo mark last, once every old file is back.
    plan.outcome = Outcome::Undo;
    // These steps are marked always, so one file that cannot be put back does not keep the others
    // from it. Where both names are the same file the second is removed, since a POSIX rename
    // between two links to one file does nothing and would leave both.
    for (const Named& aside : asides) {
        plan.steps.push_back(
            aside.found->sameAsLeaf
                ? Step{Action::Remove, aside.found->name, {}, true}
                : Step{Action::Rename, aside.found->name, aside.parsed.leaf, true});
    }
    for (const Named& copy : ready) {
        plan.steps.push_back({Action::Remove, copy.found->name, {}, true});
    }
    // Not marked always: after a failure the undo mark stays, and the next run chooses Undo again
    // instead of Finish.
    for (const Named& undo : undos) {
        plan.steps.push_back({Action::Remove, undo.found->name, {}, false});
    }
    return plan;
}

// The note for the user, empty when there was nothing to do. For Finish, placed tells a switch
// that got nowhere from one done in part or whole.
std::string recoveryNote(const std::string& dir, Outcome outcome,
                         const std::vector<std::string>& placed, bool failed) {
    switch (outcome) {
        case Outcome::Nothing:
            return {};
        case Outcome::Finish: {
            if (placed.empty()) {
                return dir +
                       ": a switch a killed run began could not be finished; its copies are kept "
                       "for the next run";
            }
            std::string names;
            for (const std::string& leaf : placed) {
                names += (names.empty() ? "" : " and ") + leaf;
            }
            return dir + ": a switch a killed run began was finished (" + names +
                   (failed ? " put in place, not all)" : " put in place)");
        }
        case Outcome::Tidy:
            return dir +
                   ": the old files of a finished switch, kept aside by a killed run, were "
                   "removed";
        case Outcome::Undo:
            return dir + (failed
                              ? ": the old files of a switch a killed run began were not all put "
                                "back"
                              : ": the unfinished copies a killed run left were removed; its "
                                "files are as they were");
    }
    return {};
}

// After the first failure only steps marked always still run. If the first of two renames in a
// Finish fails, the second and the removals are skipped, placed stays empty, and the note says the
// copies are kept.
std::string carryOut(const std::string& dir, const Plan& plan,
                     const std::function<bool(const Step&)>& doStep) {
    bool failed = false;
    std::vector<std::string> placed;
    for (const Step& step : plan.steps) {
        if (failed && !step.always) {
            continue;
        }
        const bool done = doStep(step);
        // Only renames of a Finish put new files in place; those of an Undo bring old ones back
        // and are not listed.
        if (done && step.action == Action::Rename && plan.outcome == Outcome::Finish) {
            placed.push_back(step.to);
        }
        failed = failed || !done;
    }
    return recoveryNote(dir, plan.outcome, placed, failed);
}

}  // namespace platform::set
