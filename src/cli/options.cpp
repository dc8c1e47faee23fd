#include "cli/options.hpp"

#include <array>

#include "slots/slots.hpp"

namespace cli {
namespace {

// What an option does with its value (if it takes one); an empty string is a usage error.
using TakeValue = std::string (*)(Options&, std::string_view);

struct OptionRow {
    char shortName;             // '\0': none
    std::string_view longName;  // without the leading "--"
    Action action;              // Menu: the option sets a value and asks for no action
    TakeValue take;             // null: the option takes no value
};

std::string takeSlot(Options& options, std::string_view value) {
    int slot = 0;
    for (char c : value) {
        if (c < '0' || c > '9' || slot > slots::kSlotCount) {
            slot = -1;
            break;
        }
        slot = slot * 10 + (c - '0');
    }
    if (value.empty() || slot < 1 || slot > slots::kSlotCount) {
        return "invalid slot '" + std::string(value) + "' for --apply (1 to 20)";
    }
    options.slot = slot;
    return {};
}

std::string notEmpty(std::string_view option, std::string_view value) {
    return value.empty() ? "option '" + std::string(option) + "' needs a non-empty value"
                         : std::string();
}

std::string takeDirectory(Options& options, std::string_view value) {
    options.directory = std::string(value);
    return notEmpty("-C", value);
}

std::string takeDriveC(Options& options, std::string_view value) {
    options.driveC = std::string(value);
    return notEmpty("--drive-c", value);
}

std::string takePrinter(Options& options, std::string_view value) {
    options.printer = std::string(value);
    return notEmpty("--printer", value);
}

// An empty program name turns off a restart program named in the environment.
std::string takeRestart(Options& options, std::string_view value) {
    options.restart = std::string(value);
    return {};
}

constexpr std::array<OptionRow, 9> kOptions{{
    {'h', "help", Action::Help, nullptr},
    {'V', "version", Action::Version, nullptr},
    {'\0', "list", Action::List, nullptr},
    {'\0', "current", Action::Current, nullptr},
    {'\0', "apply", Action::Apply, takeSlot},
    {'C', "", Action::Menu, takeDirectory},
    {'\0', "drive-c", Action::Menu, takeDriveC},
    {'\0', "printer", Action::Menu, takePrinter},
    {'\0', "restart", Action::Menu, takeRestart},
}};

std::string displayName(const OptionRow& row) {
    return row.longName.empty() ? std::string{'-', row.shortName}
                                : "--" + std::string(row.longName);
}

const OptionRow* findLong(std::string_view name) {
    for (const OptionRow& row : kOptions) {
        if (!row.longName.empty() && row.longName == name) {
            return &row;
        }
    }
    return nullptr;
}

const OptionRow* findShort(char name) {
    for (const OptionRow& row : kOptions) {
        if (row.shortName != '\0' && row.shortName == name) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

Parsed parseOptions(std::span<const std::string_view> args) {
    Parsed parsed;
    Options& options = parsed.options;
    const OptionRow* actionRow = nullptr;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const OptionRow* row = nullptr;
        std::optional<std::string_view> inlineValue;  // "--apply=3", "-Cdir"
        if (arg.starts_with("--") && arg.size() > 2) {
            const std::string_view body = arg.substr(2);
            const std::size_t equals = body.find('=');
            row = findLong(body.substr(0, equals));
            if (equals != std::string_view::npos) {
                inlineValue = body.substr(equals + 1);
            }
        } else if (arg.size() >= 2 && arg[0] == '-' && arg[1] != '-') {
            row = findShort(arg[1]);
            if (arg.size() > 2) {
                inlineValue = arg.substr(2);
                if (row != nullptr && row->take == nullptr) {
                    row = nullptr;  // "-hV" and the like: flags are not bundled
                }
            }
        } else {
            parsed.error = "unexpected argument '" + std::string(arg) + "'";
            return parsed;
        }
        if (row == nullptr) {
            parsed.error = "unknown option '" + std::string(arg) + "'";
            return parsed;
        }
        if (row->take == nullptr && inlineValue) {
            parsed.error = "option '" + displayName(*row) + "' takes no value";
            return parsed;
        }
        if (row->take != nullptr) {
            if (!inlineValue) {
                if (i + 1 == args.size()) {
                    parsed.error = "option '" + displayName(*row) + "' needs a value";
                    return parsed;
                }
                inlineValue = args[++i];
            }
            parsed.error = row->take(options, *inlineValue);
            if (!parsed.ok()) {
                return parsed;
            }
        }
        if (row->action != Action::Menu) {
            if (actionRow != nullptr && actionRow != row) {
                parsed.error = "options '" + displayName(*actionRow) + "' and '" +
                               displayName(*row) + "' cannot be used together";
                return parsed;
            }
            actionRow = row;
            options.action = row->action;
        }
    }
    return parsed;
}

}  // namespace cli
