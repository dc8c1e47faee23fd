/*
 * Turns the arguments into Options, or into the first usage error. One table gives both the rules
 * for the platform's reader and the action each option asks for. parseOptions walks the items
 * read: take checks and stores each value, then the row's action is weighed against one already
 * chosen. Rules that tie options together wait until the walk is over, so the order in which
 * options are typed doesn't matter to them.
 */
#include "cli/options.hpp"

#include <array>

#include "platform/command_line.hpp"
#include "slots/slots.hpp"
#include "switching/startup_names.hpp"

namespace cli {
namespace {

using platform::OptionValue;

// Starting at 256 keeps every id above any single-byte character code and leaves 0 free to mean
// "no action yet" in parseOptions.
enum Id : int {
    kHelp = 256,
    kVersion,
    kList,
    kCurrent,
    kActive,
    kApply,
    kSave,
    kForce,
    kQuiet,
    kDescribe,
    kShow,
    kDiff,
    kDirectory,
    kDriveC,
    kPrinter,
    kRestart,
    kOnce,
    kSelect,
    kConfigFile,
    kBatchFile,
};

struct OptionRow {
    platform::OptionRule rule;
    Action action;  // Menu: the option sets a value and asks for no action
};

// Each Id needs a row here, and the array's size has to grow with the list. -C has an empty long
// name, which displayName relies on to show the short one.
constexpr std::array<OptionRow, 20> kOptions{{
    {{"help", 'h', OptionValue::None, kHelp}, Action::Help},
    {{"version", 'V', OptionValue::None, kVersion}, Action::Version},
    {{"list", '\0', OptionValue::Optional, kList}, Action::List},
    {{"current", '\0', OptionValue::None, kCurrent}, Action::Current},
    {{"active", '\0', OptionValue::None, kActive}, Action::Active},
    {{"apply", '\0', OptionValue::Required, kApply}, Action::Apply},
    {{"save", '\0', OptionValue::Required, kSave}, Action::Save},
    {{"force", '\0', OptionValue::None, kForce}, Action::Menu},
    {{"quiet", 'q', OptionValue::None, kQuiet}, Action::Menu},
    {{"describe", '\0', OptionValue::Required, kDescribe}, Action::Describe},
    {{"show", '\0', OptionValue::Required, kShow}, Action::Show},
    {{"diff", '\0', OptionValue::Required, kDiff}, Action::Diff},
    {{"", 'C', OptionValue::Required, kDirectory}, Action::Menu},
    {{"drive-c", '\0', OptionValue::Required, kDriveC}, Action::Menu},
    {{"printer", '\0', OptionValue::Required, kPrinter}, Action::Menu},
    {{"restart", '\0', OptionValue::Required, kRestart}, Action::Menu},
    {{"once", '\0', OptionValue::None, kOnce}, Action::Menu},
    {{"select", '\0', OptionValue::Required, kSelect}, Action::Menu},
    {{"config-file", '\0', OptionValue::Required, kConfigFile}, Action::Menu},
    {{"batch-file", '\0', OptionValue::Required, kBatchFile}, Action::Menu},
}};

const OptionRow& rowOf(int id) {
    for (const OptionRow& row : kOptions) {
        if (row.rule.id == id) {
            return row;
        }
    }
    // Reached only for an id without a row; the result would then pass for --help.
    return kOptions.front();
}

std::string displayName(int id) {
    const platform::OptionRule& rule = rowOf(id).rule;
    return rule.longName.empty() ? std::string{'-', rule.shortName}
                                 : "--" + std::string(rule.longName);
}

// "1" to "20", leading zeros allowed; 0 for anything else.
int slotNumber(std::string_view value) {
    int slot = 0;
    for (char c : value) {
        // Testing slot before it is multiplied keeps the number small: it is at most 20 here, so
        // the next value is at most 209, and one more digit is refused. A long run of digits
        // therefore can't overflow, while "007" still gives 7.
        if (c < '0' || c > '9' || slot > slots::kSlotCount) {
            return 0;
        }
        slot = slot * 10 + (c - '0');
    }
    // Catches a number that went over the limit on its last digit: "21" leaves the loop as 21 and
    // becomes 0. An empty value also gives 0.
    return slot <= slots::kSlotCount ? slot : 0;
}

// Takes an option's value into the options; an empty string, or the reason it is refused.
std::string take(Options& options, const platform::OptionItem& item) {
    // Cases that return have finished their own checks; those that break share the test for an
    // empty value at the end. A value may already be stored when that test refuses it, so the
    // options count only when no error comes back.
    switch (item.id) {
        case kApply:
        case kSave:
        case kDescribe:
        case kShow:
        case kDiff:
            options.slot = slotNumber(item.value);
            if (options.slot == 0) {
                return "invalid slot '" + item.value + "' for " + displayName(item.id) +
                       " (1 to 20)";
            }
            return {};
        case kList:
            if (!item.hasValue || item.value == "text") {
                options.listForm = ListForm::Text;
            } else if (item.value == "tsv") {
                options.listForm = ListForm::Tsv;
            } else {
                return "invalid form '" + item.value + "' for --list (text or tsv)";
            }
            return {};
        case kForce:
            options.force = true;
            return {};
        case kQuiet:
            options.quiet = true;
            return {};
        case kDirectory:
            // Repeated -C options add up in the order typed; for the other options that take a
            // value, a later one replaces the earlier.
            options.directories.push_back(item.value);
            break;
        case kDriveC:
            options.driveC = item.value;
            break;
        case kPrinter:
            options.printer = item.value;
            break;
        case kRestart:
            // An empty program name turns off a restart program named in the environment.
            options.restart = item.value;
            return {};
        case kOnce:
            options.once = true;
            return {};
        case kSelect:
            if (item.value != "active" && item.value != "first") {
                return "invalid choice '" + item.value + "' for --select (active or first)";
            }
            options.select = item.value;
            return {};
        case kConfigFile:
        case kBatchFile:
            // An empty result from driveCName is the refusal; the name is stored as typed, not in
            // the form driveCName returns.
            if (switching::driveCName(item.value).empty()) {
                return "invalid file '" + item.value + "' for " + displayName(item.id) +
                       " (a DOS file name on drive C, such as FDCONFIG.SYS)";
            }
            (item.id == kConfigFile ? options.configFile : options.batchFile) = item.value;
            return {};
        default:
            return {};
    }
    return item.value.empty() ? "option '" + displayName(item.id) + "' needs a non-empty value"
                              : std::string();
}

std::vector<platform::OptionRule> rules() {
    std::vector<platform::OptionRule> all;
    all.reserve(kOptions.size());
    for (const OptionRow& row : kOptions) {
        all.push_back(row.rule);
    }
    return all;
}

}  // namespace

Parsed parseOptions(std::span<const std::string_view> args) {
    const platform::CommandLine line = platform::readCommandLine(args, rules());
    Parsed parsed;
    Options& options = parsed.options;
    // --help and --version are answered whatever follows them: the first of them counts.
    for (const platform::OptionItem& item : line.options) {
        // This pass comes before the reader's error and before any value is checked, so "--apply
        // 99 --version" still answers with the version.
        if (item.id == kHelp || item.id == kVersion) {
            options.action = rowOf(item.id).action;
            return parsed;
        }
    }
    if (!line.error.empty()) {
        parsed.error = line.error;
        return parsed;
    }
    int actionId = 0;
    for (const platform::OptionItem& item : line.options) {
        // The value is checked before the clash of actions, so "--list --apply 99" is refused for
        // its slot, not for the combination.
        parsed.error = take(options, item);
        if (!parsed.ok()) {
            return parsed;
        }
        const Action action = rowOf(item.id).action;
        // Menu in the table marks a plain setting, which may stand beside any action as far as
        // this loop is concerned.
        if (action == Action::Menu) {
            continue;
        }
        // At most one action, and that one once: "--apply 1 --apply 2" is no clearer than
        // "--apply 1 --list".
        if (actionId == item.id) {
            parsed.error =
                "option '" + displayName(item.id) + "' given twice (one action at a time)";
            return parsed;
        }
        if (actionId != 0) {
            parsed.error = "options '" + displayName(actionId) + "' and '" + displayName(item.id) +
                           "' cannot be used together";
            return parsed;
        }
        actionId = item.id;
        options.action = action;
    }
    // Tested after the loop so that "--once --apply 3" and "--apply 3 --once" are treated alike.
    // Without an action, options.action is still Menu and --once is refused as well.
    if (options.once && options.action != Action::Apply) {
        parsed.error = "option '--once' goes with --apply";
        return parsed;
    }
    if (options.force && options.action != Action::Save && options.action != Action::Describe) {
        parsed.error = "option '--force' goes with --save or --describe";
        return parsed;
    }
    // --describe takes its text as the one operand; nothing else takes any.
    std::size_t operands = 0;
    if (options.action == Action::Describe) {
        if (line.operands.empty()) {
            parsed.error = "option '--describe' needs a text after the slot";
            return parsed;
        }
        // Only a missing operand is refused above; an empty one, typed as "", is accepted as the
        // description.
        options.description = line.operands.front();
        operands = 1;
    }
    // operands is both the number allowed and the index of the first one too many: "--describe 3
    // my text" allows one, so the message names 'text'.
    if (line.operands.size() > operands) {
        parsed.error = "unexpected argument '" + line.operands[operands] + "'";
        if (options.action == Action::Describe) {
            parsed.error += " (quote a description of several words)";
        }
    }
    return parsed;
}

}  // namespace cli
