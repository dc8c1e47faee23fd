#include "switching/startup_names.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "console/failure.hpp"
#include "console/machine_requests.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"

namespace switching {
namespace {

constexpr std::string_view kAutoexec = "c:\\autoexec.bat";

// The configuration files the kernels look for, in the order they look: FreeDOS's own, then
// DR-DOS's, then the one every DOS reads.
constexpr std::string_view kConfigNames[] = {"c:\\fdconfig.sys", "c:\\dconfig.sys",
                                             "c:\\config.sys"};

// A configuration is read for its SHELL= lines up to this size; the kernels read far less.
constexpr std::size_t kConfigReadLimit = 1 << 20;

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWithWord(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (lower(text[i]) != word[i]) {
            return false;
        }
    }
    return true;
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

std::vector<std::string_view> linesOf(std::string_view text) {
    // A Ctrl-Z ends the text as the kernel reads it.
    text = text.substr(0, text.find('\x1a'));
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

// A line's menu prefix as FreeDOS writes it: "!" (always), or the menu choices before a "?"
// ("34?" for choices 3 and 4; "?" alone asks). The choices are returned, the line left after.
std::string_view menuChoices(std::string_view& line) {
    if (line.starts_with('!')) {
        line.remove_prefix(1);
        return {};
    }
    std::size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') {
        ++digits;
    }
    if (digits < line.size() && line[digits] == '?') {
        const std::string_view choices = line.substr(0, digits);
        line.remove_prefix(digits + 1);
        return choices;
    }
    return {};
}

// The menu's default choice ("MENUDEFAULT=2,5" gives '2'), or '\0'.
char defaultChoice(const std::vector<std::string_view>& lines) {
    for (std::string_view line : lines) {
        line = trimBlanks(line);
        menuChoices(line);
        if (!startsWithWord(line, "menudefault")) {
            continue;
        }
        line = trimBlanks(line.substr(11));
        if (line.starts_with('=')) {
            line = trimBlanks(line.substr(1));
            if (!line.empty() && line.front() >= '0' && line.front() <= '9') {
                return line.front();
            }
        }
    }
    return '\0';
}

// The value of a SHELL= or SHELLHIGH= line, or nullopt for any other line.
std::optional<std::string_view> shellValue(std::string_view line) {
    for (std::string_view key : {std::string_view("shellhigh"), std::string_view("shell")}) {
        if (!startsWithWord(line, key)) {
            continue;
        }
        std::string_view rest = trimBlanks(line.substr(key.size()));
        if (rest.starts_with('=')) {
            return trimBlanks(rest.substr(1));
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// The file after a shell's /P switch ("/P=FILE" or "/P:FILE"); "" for /P alone (the shell
// runs c:\autoexec.bat); nullopt without /P.
std::optional<std::string> permanentBatch(std::string_view value) {
    for (std::size_t at = value.find('/'); at != std::string_view::npos;
         at = value.find('/', at + 1)) {
        if (at + 1 >= value.size() || lower(value[at + 1]) != 'p') {
            continue;
        }
        const std::size_t after = at + 2;
        if (after == value.size() || value[after] == ' ' || value[after] == '\t' ||
            value[after] == '/') {
            return std::string();
        }
        if (value[after] != '=' && value[after] != ':') {
            continue;  // another switch that begins with P
        }
        const std::size_t end = value.find_first_of(" \t/", after + 1);
        return std::string(value.substr(after + 1, end - (after + 1)));
    }
    return std::nullopt;
}

std::string readHead(console::Console& con, std::string_view name) {
    const platform::DosPath path = console::resolveName(con, name);
    platform::FileError error = path.error;
    platform::FileReader reader;
    if (error == platform::FileError::None) {
        reader = platform::FileReader::openRegular(path, error);
    }
    std::string bytes;
    std::vector<char> chunk(64 * 1024);
    long n = 0;
    while (error == platform::FileError::None && bytes.size() < kConfigReadLimit &&
           (n = reader.read(chunk, error)) > 0) {
        bytes.append(chunk.data(), static_cast<std::size_t>(n));
    }
    return bytes;
}

// Whether the DOS name (on drive C or in the slot directory) is a file that is there.
bool isRegularFile(console::Console& con, std::string_view name) {
    const platform::DosPath path = console::resolveName(con, name);
    return path.error == platform::FileError::None &&
           platform::fileStatus(path).kind == platform::FileKind::Regular;
}

// The name a variable gives by hand, or an empty string (with a note when it is no name).
std::string namedByHand(const char* variable, std::vector<std::string>& notes) {
    const std::string value = platform::variable(variable);
    if (value.empty()) {
        return {};
    }
    std::string name = driveCName(value);
    if (name.empty()) {
        notes.push_back(std::string(variable) + ": '" + value +
                        "' is no file name on drive C; the DOS's own is taken");
    }
    return name;
}

std::string configInForce(console::Console& con, std::vector<std::string>& notes) {
    std::string byHand = namedByHand("BOOTMENU_CONFIG_FILE", notes);
    if (!byHand.empty()) {
        return byHand;
    }
    for (std::string_view name : kConfigNames) {
        if (isRegularFile(con, name)) {
            return std::string(name);
        }
    }
    return std::string(kConfigNames[std::size(kConfigNames) - 1]);
}

// The names, with the configuration file that names the batch file (slotConfig when it is
// there, else the one in force).
StartupNames namesFor(console::Console& con, const std::string& slotConfig) {
    StartupNames names;
    names.config = configInForce(con, names.notes);
    std::string byHand = namedByHand("BOOTMENU_BATCH_FILE", names.notes);
    if (!byHand.empty()) {
        names.batch = std::move(byHand);
    } else {
        const bool fromSlot = !slotConfig.empty() && isRegularFile(con, slotConfig);
        const std::string& source = fromSlot ? slotConfig : names.config;
        const std::optional<std::string> batch =
            shellBatchFile(readHead(con, source), source, names.notes);
        names.batch = batch.value_or(std::string(kAutoexec));
    }
    for (const std::string& note : names.notes) {
        if (std::find(con.notes.begin(), con.notes.end(), note) == con.notes.end()) {
            con.notes.push_back(note);
        }
    }
    return names;
}

}  // namespace

std::string driveCName(std::string_view name) {
    if (name.size() >= 2 && lower(name[0]) == 'c' && name[1] == ':') {
        name.remove_prefix(2);
    } else if (name.size() >= 2 && name[1] == ':') {
        return {};  // another drive
    }
    while (name.starts_with('\\')) {
        name.remove_prefix(1);
    }
    if (name.empty() || name.ends_with('\\')) {
        return {};
    }
    std::string out = "c:\\";
    constexpr std::string_view kRefused = " \t\"*+,/:;<=>?[]|";
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x21 || byte > 0x7e || kRefused.find(c) != std::string_view::npos ||
            (c == '\\' && out.back() == '\\')) {
            return {};
        }
        out += lower(c);
    }
    return out;
}

std::optional<std::string> shellBatchFile(std::string_view configText, std::string_view configName,
                                          std::vector<std::string>& notes) {
    const std::vector<std::string_view> lines = linesOf(configText);
    const char choice = defaultChoice(lines);
    struct Shell {
        std::optional<std::string> batch;  // "" for /P alone
        bool forDefault;
    };
    std::vector<Shell> shells;
    for (std::string_view line : lines) {
        line = trimBlanks(line);
        const std::string_view choices = menuChoices(line);
        const std::optional<std::string_view> value = shellValue(line);
        if (!value) {
            continue;
        }
        const bool forDefault =
            choices.empty() || (choice != '\0' && choices.find(choice) != std::string_view::npos);
        shells.push_back({permanentBatch(*value), forDefault});
    }
    if (shells.empty()) {
        return std::nullopt;
    }
    const auto taken = std::find_if(shells.rbegin(), shells.rend(),
                                    [](const Shell& shell) { return shell.forDefault; });
    const Shell& shell = taken != shells.rend() ? *taken : shells.back();
    std::optional<std::string> batch;
    if (shell.batch) {
        batch = shell.batch->empty() ? std::string(kAutoexec) : driveCName(*shell.batch);
        if (batch->empty()) {
            notes.push_back(std::string(configName) + " runs " + *shell.batch +
                            ", which is not on drive C: c:\\autoexec.bat taken");
            batch = std::string(kAutoexec);
        }
    }
    // Lines that name other files than the one taken are told, with the one taken.
    std::vector<std::string> named;
    for (const Shell& each : shells) {
        const std::string name =
            !each.batch ? "no batch file"
                        : (each.batch->empty() ? std::string(kAutoexec) : driveCName(*each.batch));
        if (!name.empty() && std::find(named.begin(), named.end(), name) == named.end()) {
            named.push_back(name);
        }
    }
    if (named.size() > 1) {
        std::string line = std::string(configName) + "'s shell lines name ";
        for (std::size_t i = 0; i < named.size(); ++i) {
            line += (i == 0 ? "" : (i + 1 == named.size() ? " and " : ", ")) + named[i];
        }
        notes.push_back(line + ": " + batch.value_or(std::string(kAutoexec)) + " taken");
    }
    return batch;
}

StartupNames startupNames(console::Console& con) {
    return namesFor(con, {});
}

StartupNames startupNamesForSlot(console::Console& con, const std::string& slotConfig) {
    return namesFor(con, slotConfig);
}

}  // namespace switching
