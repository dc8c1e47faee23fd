/*
 * Takes a DOS name apart in one pass over its text, without looking at a disk. The parts are views
 * into the caller's string, so that string must outlive the result.
 */
#include "dos/dos_name.hpp"

#include "text/ascii.hpp"

namespace platform {

bool isDosSeparator(char c) {
    return c == '\\' || c == '/';
}

DosName splitDosName(std::string_view name) {
    DosName dos;
    if (name.find('\0') != std::string_view::npos) {
        dos.error = FileError::PathNotFound;
        return dos;
    }
    dos.rest = name;
    if (name.size() >= 2 && name[1] == ':' && isAsciiLetter(name[0])) {
        if (lowerAscii(name[0]) != 'c') {
            dos.error = FileError::PathNotFound;
            return dos;
        }
        dos.onDriveC = true;
        dos.rest.remove_prefix(2);
    } else if (!name.empty() && isDosSeparator(name[0])) {
        dos.onDriveC = true;
    }
    // The loop goes one step past the end to close the last part. Empty parts are dropped:
    // "\dos\\x.sys" gives "dos" and "x.sys".
    std::size_t start = 0;
    for (std::size_t i = 0; i <= dos.rest.size(); ++i) {
        if (i == dos.rest.size() || isDosSeparator(dos.rest[i])) {
            if (i > start) {
                dos.parts.push_back(dos.rest.substr(start, i - start));
            }
            start = i + 1;
        }
    }
    return dos;
}

}  // namespace platform
