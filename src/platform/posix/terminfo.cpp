/*
 * Finds the compiled terminfo entry for a terminal name and turns it into capabilities and key
 * sequences. readTerminfo sits on top: it has findTerminfo walk the search directories until
 * terminal::parseTerminfo accepts a file, then queries that entry through lambdas that strip
 * padding. Failures travel up as text: a missing file only moves the search on, while the first
 * entry that exists but cannot be used is remembered for the message. Nothing is kept between
 * calls, so the environment is read afresh each time.
 */
#include "platform/posix/terminfo.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace platform::posix {
namespace {

using terminal::TerminfoEntry;

// A compiled entry is at most 32 KiB (the extended-number format's limit); a larger file is
// no entry.
constexpr off_t kLargestEntry = 32768;

// The whole file at path, or the errno of the failure (EINVAL: it is too large or no file).
struct FileRead {
    std::string bytes;
    // Zero means bytes holds the whole file; otherwise bytes may be empty or partly filled, so
    // this is checked first.
    int error = 0;
};

FileRead readEntryFile(const std::string& path) {
    FileRead read;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        read.error = errno;
        return read;
    }
    struct stat status {};
    // The size is checked before the buffer is allocated, so a huge file costs no memory. A
    // failing fstat is reported as EINVAL as well.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > kLargestEntry) {
        read.error = EINVAL;
        ::close(fd);
        return read;
    }
    read.bytes.resize(static_cast<std::size_t>(status.st_size));
    std::size_t got = 0;
    while (got < read.bytes.size()) {
        const ssize_t n = ::read(fd, read.bytes.data() + got, read.bytes.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // End of file before the size fstat gave means the file shrank while being read; a
            // partial entry counts as a failure.
            read.error = n < 0 ? errno : EINVAL;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return read;
}

// A string capability without its padding ("$<5>"): output goes out at the line's own pace.
std::string withoutPadding(std::string_view value) {
    // Copies the value and jumps over each closed "$<...>": in "\x1b[H$<5>" the index lands on '>'
    // and the loop steps past it, leaving "\x1b[H". A "$<" with no '>' after it is copied as it
    // stands.
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '$' && i + 1 < value.size() && value[i + 1] == '<') {
            const std::size_t close = value.find('>', i + 2);
            if (close != std::string_view::npos) {
                i = close;
                continue;
            }
        }
        out += value[i];
    }
    return out;
}

// The directories searched, in order.
std::vector<std::string> searchDirectories() {
    // secure_getenv returns null in a set-user-ID program, so only the system directories at the
    // end remain there. A directory may be listed twice; that costs just a repeated lookup.
    std::vector<std::string> dirs;
    if (const char* own = ::secure_getenv("TERMINFO"); own && *own) {
        dirs.emplace_back(own);
    }
    if (const char* home = ::secure_getenv("HOME"); home && *home) {
        dirs.push_back(std::string(home) + "/.terminfo");
    }
    if (const char* list = ::secure_getenv("TERMINFO_DIRS"); list && *list) {
        std::string_view rest = list;
        while (true) {
            const auto colon = rest.find(':');
            const std::string_view dir = rest.substr(0, colon);
            // "a::b" gives a, /usr/share/terminfo and b; a trailing colon also yields the default,
            // because the loop runs once more on the empty rest.
            dirs.emplace_back(dir.empty() ? std::string_view("/usr/share/terminfo") : dir);
            if (colon == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(colon + 1);
        }
    }
    for (const char* system : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
        dirs.emplace_back(system);
    }
    return dirs;
}

}  // namespace

std::optional<TerminfoEntry> findTerminfo(std::string_view term, std::string* why) {
    // A name is a file name within the database, never a path of its own.
    if (term.empty() || term == "." || term == ".." ||
        term.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
        // why is left untouched here, so readTerminfo reports such a name like one that has no
        // entry.
        return std::nullopt;
    }
    constexpr std::string_view kHex = "0123456789abcdef";
    const auto first = static_cast<unsigned char>(term[0]);
    // Both directory layouts are tried: "xterm" is looked up under "x" and, since 'x' is 0x78,
    // under "78".
    const std::array<std::string, 2> subdirs{std::string(1, term[0]),
                                             {kHex[first >> 4], kHex[first & 15]}};
    std::string firstError;
    for (const std::string& dir : searchDirectories()) {
        for (const std::string& sub : subdirs) {
            std::string path = dir;
            path += '/';
            path += sub;
            path += '/';
            path += term;
            FileRead read = readEntryFile(path);
            // Not being there is the normal case for most of these paths and is no error worth
            // reporting.
            if (read.error == ENOENT || read.error == ENOTDIR) {
                continue;
            }
            if (read.error == 0) {
                if (auto entry = terminal::parseTerminfo(std::move(read.bytes))) {
                    return entry;
                }
            }
            // Reached when the file could not be read or did not parse. The search still goes on,
            // as a later directory may hold a good entry; only the first failure is kept, since
            // that is the entry with precedence.
            if (firstError.empty()) {
                firstError = read.error == 0 || read.error == EINVAL
                                 ? "its terminfo entry " + path + " cannot be read"
                                 : std::string(std::strerror(read.error));
            }
        }
    }
    if (why) {
        *why = firstError;
    }
    return std::nullopt;
}

std::optional<TerminalDescription> readTerminfo(const char* term, const OutputWishes& wishes,
                                                std::string* error) {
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
    std::string why;
    const auto entry = findTerminfo(term, &why);
    if (!entry) {
        // An empty why means that no file was found at all, so there is no cause to add to the
        // message.
        if (!why.empty()) {
            return refuse("cannot read the description of " + named + ": " + why);
        }
        return refuse(named + " cannot show the menu");
    }
    auto flagCap = [&](const char* name) { return terminal::terminfoFlag(*entry, name); };
    auto stringCap = [&](const char* name) {
        const auto value = terminal::terminfoString(*entry, name);
        return value ? withoutPadding(*value) : std::string();
    };
    const int colours = terminal::terminfoNumber(*entry, "colors");
    // The renderer places text by cursor position, so an entry without cup is refused, as are
    // hardcopy (hc) and generic (gn) ones.
    if (stringCap("cup").empty() || flagCap("hc") || flagCap("gn")) {
        return refuse(named + " cannot show the menu");
    }
    TerminalDescription found;
    terminal::TerminalCaps& caps = found.caps;
    caps.utf8 = wishes.utf8;
    caps.truecolor = wishes.truecolor && !wishes.noColour;
    // The clamp turns a negative count into 0. Fewer than 8 colours then also becomes 0, as the
    // eight basic colours could not all be shown.
    caps.colours = wishes.noColour ? 0 : std::max(colours, 0);
    if (caps.colours < 8) {
        caps.colours = 0;
    } else if (caps.truecolor) {
        caps.colours = std::max(caps.colours, 16);  // COLORTERM says it takes exact colours
    }
    // The single-attribute switches (SGR 22, 25, 27) are no terminfo capabilities; a terminal
    // of 16 colours or more takes them.
    caps.attributesOff = colours >= 16;
    terminal::readCapabilities(caps, flagCap, stringCap);
    if (caps.el.find('m') != std::string::npos) {
        caps.el.clear();  // an erase that also resets the colours (scoansi) erases wrong
    }
    // Comes last because readKeys is handed caps, which readCapabilities has filled in by now.
    found.keys = terminal::readKeys(term, caps, stringCap);
    return found;
}

}  // namespace platform::posix
