#pragma once
// Nothing on drive C is lost by a switch: a start-up file that no slot holds is kept first,
// under a name no other kept file has.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "platform/files.hpp"
#include "switching/startup_names.hpp"

namespace switching {

struct NamedBytes {
    std::string dosName;
    std::string bytes;
};

// Writes each file to a temporary file beside it and, once every one is written, puts them in
// place one after the other, while a request to end waits. A failure names its file; a file
// not yet put in place keeps its old content.
void writeFiles(console::Console& con, std::span<const NamedBytes> files);

// The first names the start-up files are kept under; the next ones are c:\autoexec.b01 to
// c:\autoexec.b99 (and the same for config), each in the case of the file it keeps.
inline constexpr const char* kKeptBatch = "c:\\autoexec.bak";
inline constexpr const char* kKeptConfig = "c:\\config.bak";
inline constexpr int kKeptNames = 100;

// One start-up file to be kept before the switch replaces it.
struct KeptFile {
    std::string startup;  // "c:\config.sys"
    std::string keptAs;   // "c:\config.b01"
    std::uint64_t size = 0;
    bool written = false;  // false: keptAs holds these bytes already
    bool fresh = false;    // keptAs is a new name (true) or a kept copy that slots hold
};

// What the switch of slot's pair keeps: each start-up file the slot replaces (the slot has its
// file) that no slot holds byte for byte (compared with every slot's file of its kind, sizes
// first), under the first name of its sequence that is free, holds these bytes already or
// holds a file that a slot holds. A name that holds a file no slot holds is never taken.
// failure is set when a file has no such name left, or cannot be read to be kept.
struct KeepPlan {
    std::vector<KeptFile> files;
    std::string failure;
    platform::FileError error = platform::FileError::None;
};
// names: the start-up files the switch writes (startupNamesForSlot).
KeepPlan planKeeping(console::Console& con, int slot, const StartupNames& names);

// What keepUnsavedFiles did: the names the files are kept under, and when it could not keep
// them, the line that says what failed, why and what happened: "c:\config.bak: Access denied
// (a read-only file is not replaced); nothing was kept and drive C was not changed".
struct KeptCopies {
    std::vector<std::string> names;
    std::vector<std::string> startups;  // the start-up file each of names keeps
    std::string failure;
    platform::FileError error = platform::FileError::None;
};

// Called, with drive C held, before slot's pair replaces drive C's: checks that drive C has
// room for every copy and for the switch (its bytes, and its entries where they are limited),
// then copies each file of planKeeping, a piece at a time. Where the room or a copy is
// refused, drive C's start-up files are not to be replaced.
KeptCopies keepUnsavedFiles(console::Console& con, int slot, const StartupNames& names);

// The sentence that says under which names start-up files were kept; empty for none.
std::string keptSentence(const std::vector<std::string>& kept);

// The kept copies on drive C: each name of both sequences that is there, counted from
// c:\autoexec.bak and c:\config.bak up to the first free name of each.
int keptCopiesOnDriveC(console::Console& con);

}  // namespace switching
