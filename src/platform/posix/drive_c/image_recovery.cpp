// What an interrupted replacement leaves in a disk image, finished by the next use of the
// name: a partial file is removed, a finished one put in place (drive_c.hpp tells the names).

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

FileError posix::finishFrom(const std::vector<std::string>& names, const ImageName& name,
                            const ImageWriteLock& lock, Found& found) {
    const std::string_view dir = parentOf(name.name);
    const std::string base(baseOf(name.name));
    const std::string finished(baseOf(finishedName(name.name)));
    FileError error = FileError::None;
    bool changed = false;
    found = Found::Nothing;
    for (const auto& entry : names) {
        if (equalsIgnoreCase(entry, base)) {
            found = found == Found::Nothing ? Found::File : found;
        } else if (equalsIgnoreCase(entry, base + "/")) {
            found = Found::Directory;
        } else if (isPartialName(entry)) {
            removeQuietly(lock, joinName(dir, entry));
            changed = true;
        } else if (equalsIgnoreCase(entry, finished) ||
                   (startsWithIgnoringCase(entry, kOldFinishedPrefix) &&
                    equalsIgnoreCase(std::string_view(entry).substr(kOldFinishedPrefix.size()),
                                     base))) {
            const FileError renamed = renameEntry(lock, joinName(dir, entry), name.name);
            error = error == FileError::None ? renamed : error;
            changed = true;
            found = renamed == FileError::None ? Found::File : found;
        }
    }
    if (changed) {
        const FileError synced = lock.sync();
        error = error == FileError::None ? synced : error;
    }
    return error;
}

FileError finishInterruptedReplacement(const ImageName& name, const ImageWriteLock& lock) {
    FileError error = FileError::None;
    const auto names = listNames(lock, parentOf(name.name), error);
    Found found = Found::Nothing;
    return error != FileError::None ? error : finishFrom(names, name, lock, found);
}

}  // namespace platform
