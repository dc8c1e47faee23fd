// How the next run ends a set a killed run left, from the names it finds: one row for each
// point a kill can land at, and the names of no set left alone.

#include "platform/switch_set.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::set::Action;
using platform::set::Found;
using platform::set::Outcome;
using platform::set::planRecovery;
using platform::set::Step;

// A name this user's, not live, beside a leaf that is there (and, for a second name, still
// the leaf's file unless said).
Found ours(std::string name, bool sameAsLeaf = false) {
    return {std::move(name), true, false, true, sameAsLeaf};
}

std::string shown(const std::vector<Step>& steps) {
    std::string text;
    for (const Step& step : steps) {
        text +=
            step.action == Action::Rename ? "mv " + step.from + " " + step.to : "rm " + step.from;
        text += step.always ? "!; " : "; ";
    }
    return text;
}

const std::string kR1 = ".bootmenu~autoexec.bat.ready-1-2";
const std::string kR2 = ".bootmenu~config.sys.ready-2-2";
const std::string kO1 = ".bootmenu~autoexec.bat.old";
const std::string kO2 = ".bootmenu~config.sys.old";
const std::string kU2 = ".bootmenu~config.sys.undo";

TEST(SwitchSetRecovery, EachPointAKillCanLandAtIsEndedWhole) {
    const struct {
        const char* when;
        std::vector<Found> found;
        Outcome outcome;
        std::string steps;
    } rows[] = {
        {"nothing begun",
         {ours("config.sys"), ours(".bootmenu~config.sys.a1b2c3")},
         Outcome::Nothing,
         ""},
        {"first copy ready", {ours(kR1)}, Outcome::Undo, "rm " + kR1 + "!; "},
        {"set whole, no second names yet",
         {ours(kR2), ours(kR1)},
         Outcome::Finish,
         "mv " + kR1 + " autoexec.bat; mv " + kR2 + " config.sys; "},
        {"set whole, old files kept",
         {ours(kR1), ours(kR2), ours(kO1, true), ours(kO2, true)},
         Outcome::Finish,
         "mv " + kR1 + " autoexec.bat; mv " + kR2 + " config.sys; rm " + kO1 + "; rm " + kO2 +
             "; "},
        {"first file in place",
         {ours(kR2), ours(kO1), ours(kO2, true)},
         Outcome::Finish,
         "mv " + kR2 + " config.sys; rm " + kO1 + "; rm " + kO2 + "; "},
        {"both in place, second names left",
         {ours(kO1), ours(kO2)},
         Outcome::Tidy,
         "rm " + kO1 + "; rm " + kO2 + "; "},
        {"putting back after a refused rename",
         {ours(kU2), ours(kO1), ours(kO2, true)},
         Outcome::Undo,
         "mv " + kO1 + " autoexec.bat!; rm " + kO2 + "!; rm " + kU2 + "; "},
        {"put back, undo mark left", {ours(kU2)}, Outcome::Undo, "rm " + kU2 + "; "},
    };
    for (const auto& row : rows) {
        const auto plan = planRecovery(row.found);
        EXPECT_EQ(plan.outcome, row.outcome) << row.when;
        EXPECT_EQ(shown(plan.steps), row.steps) << row.when;
    }
}

TEST(SwitchSetRecovery, ALiveRunsSetAndNamesNotOursAreLeftAlone) {
    Found live = ours(kR1);
    live.live = true;
    EXPECT_EQ(planRecovery(std::vector<Found>{live, ours(kR2)}).outcome, Outcome::Nothing);
    Found foreign = ours(kR2);
    foreign.ours = false;
    EXPECT_EQ(shown(planRecovery(std::vector<Found>{ours(kR1), foreign}).steps),
              "rm " + kR1 + "!; ");
    // A second name whose file is gone is no set's: a switch never removes the file it keeps.
    Found orphan = ours(kO1);
    orphan.leafThere = false;
    EXPECT_EQ(planRecovery(std::vector<Found>{orphan}).outcome, Outcome::Nothing);
}

// A refused step stops the rest of the plan but for the steps marked always, and the line
// for the user says what was done.
TEST(SwitchSetRecovery, ARefusedStepStopsAllButTheAlwaysSteps) {
    const struct {
        const char* when;
        std::vector<Found> found;
        std::string refused;  // the step's from name that fails
        std::string tried;
        std::string note;
    } rows[] = {
        {"second copy refused",
         {ours(kR1), ours(kR2), ours(kO1, true), ours(kO2, true)},
         kR2,
         kR1 + " " + kR2 + " ",
         "C: a switch a killed run began was finished (autoexec.bat put in place, not all)"},
        {"first copy refused",
         {ours(kR1), ours(kR2)},
         kR1,
         kR1 + " ",
         "C: a switch a killed run began could not be finished; its copies are kept for the next "
         "run"},
        {"old file not put back",
         {ours(kU2), ours(kO1), ours(kR1)},
         kO1,
         kO1 + " " + kR1 + " ",
         "C: the old files of a switch a killed run began were not all put back"},
        {"all done",
         {ours(kO1), ours(kO2)},
         "",
         kO1 + " " + kO2 + " ",
         "C: the old files of a finished switch, kept aside by a killed run, were removed"},
    };
    for (const auto& row : rows) {
        std::string tried;
        const std::string note =
            platform::set::carryOut("C", planRecovery(row.found), [&](const Step& step) {
                tried += step.from + " ";
                return step.from != row.refused;
            });
        EXPECT_EQ(tried, row.tried) << row.when;
        EXPECT_EQ(note, row.note) << row.when;
    }
}

TEST(SwitchSetNames, NamesRoundTripAndOthersAreNoSets) {
    using platform::set::Kind;
    using platform::set::parseSetName;
    const auto ready = parseSetName(platform::set::readyName("CONFIG.SYS", 2, 3));
    EXPECT_EQ(ready.kind, Kind::Ready);
    EXPECT_EQ(ready.leaf, "CONFIG.SYS");
    EXPECT_EQ(ready.index, 2);
    EXPECT_EQ(ready.count, 3);
    EXPECT_EQ(parseSetName(platform::set::asideName("a.old")).leaf, "a.old");
    EXPECT_EQ(parseSetName(platform::set::undoName("x")).kind, Kind::Undo);
    for (const char* other : {".bootmenu~config.sys.ready-3-2", ".bootmenu~.old", "config.old",
                              ".bootmenu~config.sys.ready-0-2", ".bootmenu~.ready-1-2",
                              ".bootmenu~config.sys.x1y2z3"}) {
        EXPECT_EQ(parseSetName(other).kind, Kind::None) << other;
    }
}

}  // namespace
