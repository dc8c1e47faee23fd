// What an interrupted replacement leaves in a disk image, finished by the next use of the
// name: a partial file is removed, a finished one put in place (drive_c.hpp tells the names).

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/drive_c/drive_c.hpp"
#include "platform/posix/drive_c/image_access.hpp"
#include "text/ascii.hpp"

namespace platform {

namespace fs = std::filesystem;
using posix::baseOf;
using posix::Found;
using posix::joinName;
using posix::listNames;
using posix::parentOf;
using posix::removeQuietly;
using posix::renameEntry;

namespace {

// The names an earlier version used for its temporaries: still finished when found.
constexpr std::string_view kOldPartialPrefix = "bootmenu-part~";
constexpr std::string_view kOldFinishedPrefix = "bootmenu-new~";
constexpr std::string_view kPartialExtension = ".$P$";
constexpr std::string_view kFinishedExtension = ".$N$";
constexpr std::string_view kAsideExtension = ".$O$";
constexpr std::string_view kUndoExtension = ".$U$";

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() > prefix.size() && equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    return text.size() > suffix.size() &&
           equalsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

// "~HHHHHHH" for a file name: 35 bits of its FNV-1a hash (upper case), in digits and letters.
std::string hashedBase(std::string_view base) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : upper(base)) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
    std::string out = "~";
    for (int i = 0; i < 7; ++i) {
        out += kDigits[hash & 31];
        hash >>= 5;
    }
    return out;
}

bool isPartialName(std::string_view base) {
    return (base.size() == 12 && base.front() == '~' &&
            endsWithIgnoringCase(base, kPartialExtension)) ||
           startsWithIgnoringCase(base, kOldPartialPrefix);
}

}  // namespace

std::string partialName(std::string_view name) {
    return joinName(parentOf(name), hashedBase(baseOf(name)) + std::string(kPartialExtension));
}

std::string finishedName(std::string_view name) {
    return joinName(parentOf(name), hashedBase(baseOf(name)) + std::string(kFinishedExtension));
}

std::string asideName(std::string_view name) {
    return joinName(parentOf(name), hashedBase(baseOf(name)) + std::string(kAsideExtension));
}

std::string undoName(std::string_view name) {
    return joinName(parentOf(name), hashedBase(baseOf(name)) + std::string(kUndoExtension));
}

namespace {

// The start-up files a switch replaces as a pair: their copies are told apart by name even
// where the old file is not there to list.
constexpr std::string_view kPairNames[] = {"AUTOEXEC.BAT", "CONFIG.SYS"};

// The name in dir whose copy is named entry (partial or finished), among the names listed,
// the name asked for and the pair's; "" when none is.
std::string targetOf(std::string_view entry, const std::vector<std::string>& names,
                     std::string_view asked) {
    const auto matches = [&](std::string_view candidate) {
        const std::string hashed = hashedBase(candidate);
        for (const std::string_view extension :
             {kPartialExtension, kFinishedExtension, kAsideExtension, kUndoExtension}) {
            if (equalsIgnoreCase(entry, hashed + std::string(extension))) {
                return true;
            }
        }
        return false;
    };
    if (matches(asked)) {
        return std::string(asked);
    }
    for (const std::string& listed : names) {
        if (!listed.empty() && !listed.ends_with('/') && listed.front() != '~' && matches(listed)) {
            return listed;
        }
    }
    for (const std::string_view pairName : kPairNames) {
        if (matches(pairName)) {
            return std::string(pairName);
        }
    }
    return {};
}

}  // namespace

Found posix::lookFor(const std::vector<std::string>& names, const ImageName& name) {
    const std::string base(baseOf(name.name));
    Found found = Found::Nothing;
    for (const auto& entry : names) {
        if (equalsIgnoreCase(entry, base + "/")) {
            return Found::Directory;
        }
        if (equalsIgnoreCase(entry, base)) {
            found = Found::File;
        }
    }
    return found;
}

namespace {

// One of this program's 8.3 names of a copy: "~HHHHHHH" and the extension.
bool isCopyName(std::string_view entry, std::string_view extension) {
    return entry.size() == 12 && entry.front() == '~' && endsWithIgnoringCase(entry, extension);
}

}  // namespace

// A switch is begun once any of its copies has its finished name: every copy was read back
// and compared before the first took it, so each copy there, finished or partial, is put in
// place, and the pair is whole; the old files' second names then go. With no finished copy
// nothing was begun, or everything was put in place and only second names were left: the
// partial copies and the second names go, and the files stay as they are. A switch that
// was putting its old files back after a refused rename (its undo mark there) is put back:
// each old file from its second name, the copies removed. Either way the directory holds one
// pair, never a mix.
FileError posix::finishFrom(const std::vector<std::string>& names, const ImageName& name,
                            const ImageWriteLock& lock, Found& found, std::string* done) {
    const std::string_view dir = parentOf(name.name);
    const std::string base(baseOf(name.name));
    FileError error = FileError::None;
    found = lookFor(names, name);
    bool undo = false;
    bool begun = false;
    for (const auto& entry : names) {
        undo = undo || isCopyName(entry, kUndoExtension);
        // A finished copy of a name the directory does not tell (a new file's, as a kept
        // copy's is) cannot be put in place: it goes, and the file stays as it was, not made.
        begun = begun ||
                (endsWithIgnoringCase(entry, kFinishedExtension) &&
                 !targetOf(entry, names, base).empty()) ||
                startsWithIgnoringCase(entry, kOldFinishedPrefix);
    }
    begun = begun && !undo;
    std::vector<std::string> placed;
    std::vector<std::string> gone;  // removed once the renames are done
    bool removed = false;
    bool putBack = false;
    const auto place = [&](const std::string& entry, const std::string& target) {
        const FileError renamed = renameEntry(lock, joinName(dir, entry), joinName(dir, target));
        error = error == FileError::None ? renamed : error;
        if (renamed == FileError::None && equalsIgnoreCase(target, base)) {
            found = Found::File;
        }
        return renamed == FileError::None;
    };
    for (const auto& entry : names) {
        if (startsWithIgnoringCase(entry, kOldFinishedPrefix) && !undo) {
            place(entry, entry.substr(kOldFinishedPrefix.size()));
            placed.push_back(upper(entry.substr(kOldFinishedPrefix.size())));
        } else if (begun && (isCopyName(entry, kFinishedExtension) ||
                             isCopyName(entry, kPartialExtension))) {
            const std::string target = targetOf(entry, names, base);
            if (target.empty()) {
                gone.push_back(entry);
            } else {
                place(entry, target);
                placed.push_back(upper(target));
            }
        } else if (undo && isCopyName(entry, kAsideExtension)) {
            const std::string target = targetOf(entry, names, base);
            if (!target.empty() && place(entry, target)) {
                putBack = true;
            }
        } else if (isCopyName(entry, kAsideExtension) || isCopyName(entry, kUndoExtension) ||
                   isPartialName(entry) || isCopyName(entry, kFinishedExtension)) {
            gone.push_back(entry);
        }
    }
    // The undo mark goes last: until then a run killed here puts back again.
    std::stable_partition(gone.begin(), gone.end(), [](const std::string& entry) {
        return !isCopyName(entry, kUndoExtension);
    });
    bool asidesGone = false;
    for (const std::string& entry : gone) {
        if (error == FileError::None || !isCopyName(entry, kUndoExtension)) {
            removeQuietly(lock, joinName(dir, entry));
            const bool aside = isCopyName(entry, kAsideExtension);
            removed = removed || !aside;
            asidesGone = asidesGone || aside;
        }
    }
    if (!placed.empty() || !gone.empty() || putBack) {
        const FileError synced = lock.sync();
        error = error == FileError::None ? synced : error;
    }
    if (done != nullptr && !placed.empty()) {
        std::string list;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            list += (i == 0 ? "" : " and ") + placed[i];
        }
        *done = lock.disk().file.string() + ": a switch a killed run began was finished (" + list +
                (error == FileError::None ? " put in place)" : " not all put in place)");
    } else if (done != nullptr && (removed || putBack)) {
        *done = lock.disk().file.string() +
                ": the unfinished copies a killed run left were removed; its files are as they "
                "were";
    } else if (done != nullptr && asidesGone) {
        *done = lock.disk().file.string() +
                ": the old files of a finished switch, kept aside by a killed run, were removed";
    }
    return error;
}

FileError finishInterruptedReplacement(const ImageName& name, const ImageWriteLock& lock,
                                       std::string* done) {
    FileError error = FileError::None;
    const auto names = listNames(lock, parentOf(name.name), error);
    Found found = Found::Nothing;
    return error != FileError::None ? error : finishFrom(names, name, lock, found, done);
}

}  // namespace platform
