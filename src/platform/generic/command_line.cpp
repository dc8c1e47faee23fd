// The command line through getopt_long, which glibc and mingw-w64 both provide; every build
// compiles this file, whatever its platform folder.

#include "platform/command_line.hpp"

#include <getopt.h>

#include <cstddef>
#include <string>
#include <vector>

namespace platform {
namespace {

int argumentKind(OptionValue value) {
    switch (value) {
        case OptionValue::Required:
            return required_argument;
        case OptionValue::Optional:
            return optional_argument;
        default:
            return no_argument;
    }
}

const OptionRule* findRule(std::span<const OptionRule> rules, int id) {
    for (const OptionRule& rule : rules) {
        if (rule.id == id) {
            return &rule;
        }
    }
    return nullptr;
}

std::string displayName(const OptionRule& rule) {
    return rule.longName.empty() ? std::string{'-', rule.shortName}
                                 : "--" + std::string(rule.longName);
}

// The long options an argument "--name[=value]" could stand for: exactly one, or, for an
// ambiguous prefix, every one it begins.
std::vector<const OptionRule*> longMatches(std::span<const OptionRule> rules,
                                           std::string_view arg) {
    const std::string_view name = arg.substr(2, arg.find('=') - 2);
    std::vector<const OptionRule*> found;
    for (const OptionRule& rule : rules) {
        if (rule.longName.empty()) {
            continue;
        }
        if (rule.longName == name) {
            return {&rule};
        }
        if (!name.empty() && rule.longName.starts_with(name)) {
            found.push_back(&rule);
        }
    }
    return found;
}

// getopt_long's own messages are turned off (they would name the program as it was started);
// this says what was wrong with the argument it stopped at.
std::string usageError(std::span<const OptionRule> rules, std::string_view arg, int returned,
                       int badShort) {
    if (arg.starts_with("--")) {
        const std::string name(arg.substr(0, arg.find('=')));
        const std::vector<const OptionRule*> found = longMatches(rules, arg);
        if (found.empty()) {
            return "unknown option '" + name + "'";
        }
        if (found.size() > 1) {
            std::string all;
            for (const OptionRule* rule : found) {
                all += ' ';
                all += displayName(*rule);
            }
            return "option '" + name + "' is ambiguous; possibilities:" + all;
        }
        // Told by the option itself: the C libraries differ in what they return for a value
        // given to an option that takes none.
        if (found.front()->value == OptionValue::None && arg.find('=') != std::string_view::npos) {
            return "option '" + displayName(*found.front()) + "' takes no value";
        }
        return "option '" + displayName(*found.front()) + "' needs a value";
    }
    const std::string shortName{'-', static_cast<char>(badShort)};
    if (returned == ':') {
        return "option '" + shortName + "' needs a value";
    }
    return "unknown option '" + shortName + "'";
}

}  // namespace

CommandLine readCommandLine(std::span<const std::string_view> args,
                            std::span<const OptionRule> rules) {
    // getopt_long permutes a writable argv: copies of the arguments, with a name in front.
    std::vector<std::string> words{"bootmenu"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    std::vector<std::string> names;  // each long name, terminated
    names.reserve(rules.size());
    std::string shortOptions = ":";  // ':' first: a missing value is told from an unknown option
    std::vector<option> longOptions;
    for (const OptionRule& rule : rules) {
        if (rule.shortName != '\0') {
            shortOptions += rule.shortName;
            shortOptions += rule.value == OptionValue::Required   ? ":"
                            : rule.value == OptionValue::Optional ? "::"
                                                                  : "";
        }
        if (!rule.longName.empty()) {
            names.emplace_back(rule.longName);
            longOptions.push_back(
                {names.back().c_str(), argumentKind(rule.value), nullptr, rule.id});
        }
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});

    CommandLine line;
    const int argc = static_cast<int>(words.size());
    optind = 0;  // starts afresh, as both C libraries agree
    opterr = 0;
    int index = 0;
    for (;;) {
        const int previous = optind == 0 ? 1 : optind;
        const int got =
            getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), &index);
        if (got == -1) {
            break;
        }
        const OptionRule* rule = nullptr;
        if (got != '?' && got != ':') {
            rule = findRule(rules, got);
            if (rule == nullptr) {  // a short option: getopt_long gives its letter
                for (const OptionRule& candidate : rules) {
                    if (candidate.shortName != '\0' && candidate.shortName == got) {
                        rule = &candidate;
                    }
                }
            }
        }
        if (rule == nullptr) {
            // The argument getopt_long stopped in: the one before optind, or optind itself
            // while it is still inside a group of short options.
            const int at = optind > previous ? optind - 1 : previous;
            const std::string_view arg = at < argc
                                             ? std::string_view(argv[static_cast<std::size_t>(at)])
                                             : std::string_view();
            line.error = usageError(rules, arg, got, optopt);
            return line;
        }
        OptionItem item{rule->id, optarg != nullptr ? std::string(optarg) : std::string(),
                        optarg != nullptr};
        line.options.push_back(std::move(item));
    }
    for (int i = optind; i < argc; ++i) {
        line.operands.emplace_back(argv[static_cast<std::size_t>(i)]);
    }
    return line;
}

}  // namespace platform
