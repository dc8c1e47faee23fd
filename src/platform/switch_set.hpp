#pragma once
// A switch of several files in one directory, as every platform without an atomic rename of
// many names does it: each new file written and flushed, then renamed in a fixed order to
// ".bootmenu~LEAF.ready-I-N" (the I-th of N; the N-th there makes the set whole), each old
// file given a second name ".bootmenu~LEAF.old" where the file system has hard links, then
// each copy renamed over its target in order. A failure part way renames the last copy to
// ".bootmenu~LEAF.undo" first and puts the old files back. What a killed run leaves is ended
// whole by the next one that holds the directory: planRecovery says how, from the names alone.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::set {

enum class Kind { None, Ready, Aside, Undo };
struct SetName {
    Kind kind = Kind::None;
    std::string leaf;  // the name of the file it stands beside
    int index = 0;     // Ready: its place in the order the set is put in place, from 1
    int count = 0;     // Ready: how many files the set has
};
SetName parseSetName(std::string_view name);
std::string readyName(std::string_view leaf, int index, int count);
std::string asideName(std::string_view leaf);
std::string undoName(std::string_view leaf);
// The most files one set holds (the ready names count in one digit), and the longest leaf the
// names are made for; a larger or longer one is put in place file by file.
constexpr std::size_t kLargestSet = 9;
constexpr std::size_t kLongestLeaf = 200;

// One name of a set found in a directory, as its platform saw it.
struct Found {
    std::string name;
    bool ours = false;        // this user's regular file, not a link
    bool live = false;        // a live run holds it open: its switch is under way
    bool leafThere = false;   // the file it stands beside exists
    bool sameAsLeaf = false;  // Aside: it is still the very file under the leaf's name
};

enum class Action { Rename, Remove };
struct Step {
    Action action = Action::Remove;
    std::string from;
    std::string to;       // Rename: the name it replaces
    bool always = false;  // done even after an earlier step failed
};

enum class Outcome {
    Nothing,  // no set, or one a live run is committing
    Finish,   // the set is whole: its copies go in place in order, then the second names
    Undo,     // not whole, or being put back: the old files back, the copies gone
    Tidy,     // every new file is in place: only the old files' second names are left
};
struct Plan {
    Outcome outcome = Outcome::Nothing;
    std::vector<Step> steps;  // in order; after a failure only those marked always
};

// What to do with the names a directory holds (names of no set are ignored; a second name
// whose file is gone is no set's, since a switch never removes the file it keeps).
Plan planRecovery(std::span<const Found> found);

// The line for the user once the plan was carried out: placed lists the leaves put in place
// (Finish), failed whether a step failed.
std::string recoveryNote(const std::string& dir, Outcome outcome,
                         const std::vector<std::string>& placed, bool failed);

// Carries out the plan's steps in order through the platform's own file operation (true when
// the step was done; after a failure only the steps marked always), and returns the line for
// the user (recoveryNote) for the directory shown as dir.
std::string carryOut(const std::string& dir, const Plan& plan,
                     const std::function<bool(const Step&)>& doStep);

}  // namespace platform::set
