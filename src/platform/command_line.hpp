#pragma once
// The command line taken apart by the C library's getopt_long, with its conventions: "--" ends
// the options, a long option may be shortened to any unambiguous prefix, short options may be
// combined ("-hV"), and operands may stand anywhere among the options.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class OptionValue : unsigned char { None, Required, Optional };

struct OptionRule {
    std::string_view longName;  // without the leading "--"; empty: a short option alone
    char shortName;             // '\0': a long option alone
    OptionValue value;
    int id;  // what the option stands for: 256 or more, so that no letter is taken for it
};

struct OptionItem {
    int id = 0;
    std::string value;      // the option's value; empty when it takes none
    bool hasValue = false;  // an optional value was given ("--list=tsv")
};

struct CommandLine {
    std::vector<OptionItem> options;    // in the order given
    std::vector<std::string> operands;  // the arguments that are no options, in order
    std::string error;                  // a usage error, without the program's name; empty: none
};

// args: the arguments after the program's name. Parsing stops at the first usage error.
CommandLine readCommandLine(std::span<const std::string_view> args,
                            std::span<const OptionRule> rules);

}  // namespace platform
