#include "platform/posix/terminfo.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// <term.h> defines a macro for every long capability name: it comes last.
#include <term.h>

namespace platform::posix {
namespace {

// A string capability without its padding ("$<5>"): output goes out at the line's own pace.
std::string stringCap(const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    // (char*)-1 is tigetstr's answer for a name that is no string capability.
    if (value == nullptr ||
        value == reinterpret_cast<char*>(-1)) {  // NOLINT(performance-no-int-to-ptr)
        return {};
    }
    std::string out;
    for (const char* p = value; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* close = p + 2;
            while (*close != '\0' && *close != '>') {
                ++close;
            }
            if (*close == '>') {
                p = close;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

bool flagCap(const char* name) {
    return tigetflag(const_cast<char*>(name)) > 0;
}

int numberCap(const char* name) {
    return tigetnum(const_cast<char*>(name));
}

// Why the entry for term could not be read although it may exist: the error of opening its
// file where the terminfo database keeps it (too many open files, no permission), or empty
// when there is no such file anywhere, which means the terminal is unknown.
std::string whyUnreadable(const char* term) {
    const std::string name = term;
    if (name.find('/') != std::string::npos) {
        return {};
    }
    std::vector<std::string> dirs;
    if (const char* own = std::getenv("TERMINFO"); own && *own) {
        dirs.emplace_back(own);
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        dirs.push_back(std::string(home) + "/.terminfo");
    }
    if (const char* list = std::getenv("TERMINFO_DIRS"); list && *list) {
        std::string_view rest = list;
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            dirs.emplace_back(rest.substr(0, colon));
            rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
        }
    }
    for (const char* system : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
        dirs.emplace_back(system);
    }
    constexpr std::string_view kHex = "0123456789abcdef";
    const auto first = static_cast<unsigned char>(name[0]);
    const std::array<std::string, 2> subdirs{std::string(1, name[0]),
                                             {kHex[first >> 4], kHex[first & 15]}};
    for (const auto& dir : dirs) {
        for (const auto& sub : subdirs) {
            if (dir.empty()) {
                continue;
            }
            std::string path = dir;
            path += '/';
            path += sub;
            path += '/';
            path += name;
            const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (file >= 0) {
                ::close(file);
                return "its terminfo entry " + path + " cannot be read";
            }
            if (errno != ENOENT && errno != ENOTDIR) {
                return std::strerror(errno);
            }
        }
    }
    return {};
}

}  // namespace

std::optional<TerminalDescription> readTerminfo(const char* term, int fd,
                                                const OutputWishes& wishes, std::string* error) {
    auto refuse = [&](const std::string& why) {
        if (error) {
            *error = why;
        }
        return std::nullopt;
    };
    if (term == nullptr || *term == '\0') {
        return refuse("the terminal cannot show the menu: TERM is not set");
    }
    const std::string named = std::string("the terminal '") + term + "'";
    int status = 0;
    if (setupterm(term, fd, &status) != 0) {
        // A hardcopy or generic terminal's entry is read, refused and left current.
        if (cur_term != nullptr) {
            del_curterm(cur_term);
        }
        if (const std::string why = whyUnreadable(term); !why.empty()) {
            return refuse("cannot read the description of " + named + ": " + why);
        }
        return refuse(named + " cannot show the menu");
    }
    TerminalDescription found;
    terminal::TerminalCaps& caps = found.caps;
    const bool usable = !stringCap("cup").empty() && !flagCap("hc") && !flagCap("gn");
    if (usable) {
        caps.utf8 = wishes.utf8;
        caps.truecolor = wishes.truecolor && !wishes.noColour;
        caps.colours = wishes.noColour ? 0 : std::max(numberCap("colors"), 0);
        if (caps.colours < 8) {
            caps.colours = 0;
        } else if (caps.truecolor) {
            caps.colours = std::max(caps.colours, 16);  // COLORTERM says it takes exact colours
        }
        // The single-attribute switches (SGR 22, 25, 27) are no terminfo capabilities; a
        // terminal of 16 colours or more takes them.
        caps.attributesOff = numberCap("colors") >= 16;
        terminal::readCapabilities(caps, flagCap, stringCap);
        if (caps.el.find('m') != std::string::npos) {
            caps.el.clear();  // an erase that also resets the colours (scoansi) erases wrong
        }
        found.keys = terminal::readKeys(term, caps, stringCap);
    }
    del_curterm(cur_term);
    if (!usable) {
        return refuse(named + " cannot show the menu");
    }
    return found;
}

}  // namespace platform::posix
