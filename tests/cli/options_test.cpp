/*
 * Feeds cli::parseOptions argument lists and checks the action, slot, option values and exact
 * error text it gives back. A table covers one command line per row, accepted or refused; two
 * further tests look at the values that options carry and at where the description for --describe
 * may stand. The lists start at the first real argument, without a program name. The action is
 * compared, not carried out.
 */
#include "cli/options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using cli::Action;

struct Case {
    std::vector<std::string_view> args;
    // For a refused row this and the slot are not compared: the loop checks them just when error
    // is empty, so Menu and 0 there are fillers and say nothing about what a failed parse leaves
    // behind.
    Action action;
    int slot;
    std::string error;  // empty: accepted
};

TEST(ParseOptions, ActionsSlotsAndUsageErrors) {
    // The slot rows sit on both sides of the range: 1 and 20 pass, 0 and 21 are refused. 007 is
    // read as decimal 7. The twenty-digit number exceeds 64 bits and has to be refused with its
    // own digits in the message, not wrapped into some smaller number. -3 follows --apply and so
    // is a bad value, not an unknown option. The order of arguments counts: --bogus before --help
    // is an error, after it goes unreported.
    const Case cases[] = {
        {{}, Action::Menu, 0, ""},
        {{"-h"}, Action::Help, 0, ""},
        {{"--help"}, Action::Help, 0, ""},
        {{"-V"}, Action::Version, 0, ""},
        {{"--version"}, Action::Version, 0, ""},
        {{"--list"}, Action::List, 0, ""},
        {{"--current"}, Action::Current, 0, ""},
        {{"--apply", "1"}, Action::Apply, 1, ""},
        {{"--apply=20"}, Action::Apply, 20, ""},
        {{"--apply", "007"}, Action::Apply, 7, ""},
        // One action, given once.
        {{"--list", "--list"},
         Action::Menu,
         0,
         "option '--list' given twice (one action at a time)"},
        {{"--apply", "1", "--apply", "2"},
         Action::Menu,
         0,
         "option '--apply' given twice (one action at a time)"},
        {{"--save=9", "--save", "10"},
         Action::Menu,
         0,
         "option '--save' given twice (one action at a time)"},
        {{"--apply", "21"}, Action::Menu, 0, "invalid slot '21' for --apply (1 to 20)"},
        {{"--apply", "0"}, Action::Menu, 0, "invalid slot '0' for --apply (1 to 20)"},
        {{"--apply", "x"}, Action::Menu, 0, "invalid slot 'x' for --apply (1 to 20)"},
        {{"--apply", "-3"}, Action::Menu, 0, "invalid slot '-3' for --apply (1 to 20)"},
        {{"--apply", ""}, Action::Menu, 0, "invalid slot '' for --apply (1 to 20)"},
        {{"--apply", "99999999999999999999"},
         Action::Menu,
         0,
         "invalid slot '99999999999999999999' for --apply (1 to 20)"},
        {{"--apply"}, Action::Menu, 0, "option '--apply' needs a value"},
        {{"--frobnicate"}, Action::Menu, 0, "unknown option '--frobnicate'"},
        {{"-x"}, Action::Menu, 0, "unknown option '-x'"},
        {{"-xV"}, Action::Menu, 0, "unknown option '-x'"},
        // Combined short options; --help and --version answered whatever follows them.
        {{"-hV"}, Action::Help, 0, ""},
        {{"-Vh"}, Action::Version, 0, ""},
        {{"--help", "--list"}, Action::Help, 0, ""},
        {{"--list", "--help"}, Action::Help, 0, ""},
        {{"--help", "--bogus", "x"}, Action::Help, 0, ""},
        {{"--bogus", "--help"}, Action::Menu, 0, "unknown option '--bogus'"},
        // Unambiguous prefixes of long options.
        {{"--app", "3"}, Action::Apply, 3, ""},
        {{"--cur"}, Action::Current, 0, ""},
        {{"--ver"}, Action::Version, 0, ""},
        {{"--d", "3"},
         Action::Menu,
         0,
         "option '--d' is ambiguous; possibilities: --describe --diff --drive-c"},
        // "--" ends the options; what follows is an operand, which only --describe takes.
        {{"--list", "--"}, Action::List, 0, ""},
        {{"--", "--list"}, Action::Menu, 0, "unexpected argument '--list'"},
        {{"x", "--list"}, Action::Menu, 0, "unexpected argument 'x'"},
        {{"--save", "2"}, Action::Save, 2, ""},
        {{"--save", "2", "--force"}, Action::Save, 2, ""},
        {{"--force", "--list"}, Action::Menu, 0, "option '--force' goes with --save or --describe"},
        {{"--describe", "3", "--force", "text"}, Action::Describe, 3, ""},
        {{"-q", "--diff", "2"}, Action::Diff, 2, ""},
        {{"--apply", "2", "--quiet"}, Action::Apply, 2, ""},
        {{"--save", "21"}, Action::Menu, 0, "invalid slot '21' for --save (1 to 20)"},
        {{"--show", "4"}, Action::Show, 4, ""},
        {{"--diff=5"}, Action::Diff, 5, ""},
        {{"--active"}, Action::Active, 0, ""},
        {{"--list=tsv"}, Action::List, 0, ""},
        {{"--list=json"}, Action::Menu, 0, "invalid form 'json' for --list (text or tsv)"},
        {{"--describe", "3"}, Action::Menu, 0, "option '--describe' needs a text after the slot"},
        {{"--describe", "3", "two", "words"},
         Action::Menu,
         0,
         "unexpected argument 'words' (quote a description of several words)"},
        {{"--show", "1", "--diff", "2"},
         Action::Menu,
         0,
         "options '--show' and '--diff' cannot be used together"},
        {{"--help=yes"}, Action::Menu, 0, "option '--help' takes no value"},
        {{"menu"}, Action::Menu, 0, "unexpected argument 'menu'"},
        {{"-"}, Action::Menu, 0, "unexpected argument '-'"},
        {{"--list", "--apply", "3"},
         Action::Menu,
         0,
         "options '--list' and '--apply' cannot be used together"},
        {{"-C"}, Action::Menu, 0, "option '-C' needs a value"},
        {{"-C", ""}, Action::Menu, 0, "option '-C' needs a non-empty value"},
        {{"--drive-c="}, Action::Menu, 0, "option '--drive-c' needs a non-empty value"},
        {{"--printer", ""}, Action::Menu, 0, "option '--printer' needs a non-empty value"},
        {{"--apply", "3", "--once"}, Action::Apply, 3, ""},
        {{"--once", "--list"}, Action::Menu, 0, "option '--once' goes with --apply"},
        {{"--select", "active"}, Action::Menu, 0, ""},
        {{"--select", "last"},
         Action::Menu,
         0,
         "invalid choice 'last' for --select (active or first)"},
        {{"--config-file", "FDCONFIG.SYS", "--batch-file=c:\\fdauto.bat", "--list"},
         Action::List,
         0,
         ""},
        {{"--config-file", "d:\\config.sys"},
         Action::Menu,
         0,
         "invalid file 'd:\\config.sys' for --config-file (a DOS file name on drive C, such as "
         "FDCONFIG.SYS)"},
    };
    for (const Case& c : cases) {
        // Joins the arguments for the failure message, as the rows have no name; an empty argument
        // shows up just as an extra blank.
        std::string shown;
        for (auto arg : c.args) {
            shown += std::string(arg) + " ";
        }
        const cli::Parsed parsed = cli::parseOptions(c.args);
        // The whole text is compared, so a change of wording fails its row; an accepted row
        // expects "", which catches an unwanted error.
        EXPECT_EQ(parsed.error, c.error) << shown;
        if (c.error.empty()) {
            EXPECT_EQ(parsed.options.action, c.action) << shown;
            EXPECT_EQ(parsed.options.slot, c.slot) << shown;
        }
    }
}

TEST(ParseOptions, ValuesInEitherFormAndTheLastOneCounts) {
    // Mixes the three ways to hand over a value: as the next argument (-C first), attached to the
    // short option (-Cdemo) and after an equals sign (--printer=lpt). A value left unconsumed
    // would surface as an unexpected argument and fail the parse.
    const std::vector<std::string_view> args{
        "-C",        "first", "-Cdemo",  "--drive-c", "/srv/c", "--printer=lpt",
        "--restart", "",      "--apply", "4"};
    const cli::Parsed parsed = cli::parseOptions(args);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    // -C adds to a list: both values stay, in the order given.
    EXPECT_EQ(parsed.options.directories, (std::vector<std::string>{"first", "demo"}));
    EXPECT_EQ(parsed.options.driveC, "/srv/c");
    EXPECT_EQ(parsed.options.printer, "lpt");
    // Unlike -C, --drive-c and --printer, whose empty values the table above expects to be
    // refused.
    EXPECT_EQ(parsed.options.restart, "");  // empty: no restart program
    EXPECT_EQ(parsed.options.action, Action::Apply);
    EXPECT_EQ(parsed.options.slot, 4);

    // A value that looks like an option is still the value.
    const std::vector<std::string_view> dashed{"--restart", "--list"};
    const cli::Parsed restart = cli::parseOptions(dashed);
    ASSERT_TRUE(restart.ok());
    EXPECT_EQ(restart.options.restart, "--list");
    // Still the default: --list was used up as the value of --restart, so it chose no action.
    EXPECT_EQ(restart.options.action, Action::Menu);
}

TEST(ParseOptions, DescribeTakesItsTextWhereverItStands) {
    // The text after the slot, before the option and behind "--" must come out alike. The braced
    // list lives until the loop ends, so the reference to its elements stays valid.
    for (const std::vector<std::string_view>& args :
         {std::vector<std::string_view>{"--describe", "3", "Games, with EMS"},
          std::vector<std::string_view>{"Games, with EMS", "--describe=3"},
          std::vector<std::string_view>{"--describe", "3", "--", "Games, with EMS"}}) {
        const cli::Parsed parsed = cli::parseOptions(args);
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        EXPECT_EQ(parsed.options.action, Action::Describe);
        EXPECT_EQ(parsed.options.slot, 3);
        EXPECT_EQ(parsed.options.description, "Games, with EMS");
    }
    // This text begins with a dash, so "--" has to come before it; otherwise it would be taken for
    // short options, as -x is in the table.
    const std::vector<std::string_view> dashed{"--describe", "2", "--", "-v mode"};
    EXPECT_EQ(cli::parseOptions(dashed).options.description, "-v mode");
}

}  // namespace
