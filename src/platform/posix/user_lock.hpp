#pragma once
// A place (a directory, a disk image) held by this user's runs of the program: a lock file of
// this user's, mode 0600, in a directory of this user's alone, named by the place's device and
// inode. No other user can open the file, so no other user's lock stalls or stops a run.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.hpp"

namespace platform::posix {

struct UserLockFile;

// Held while the pointer lives. Another run's hold is waited for up to waitMs (notice is
// called once when the wait begins); at the end of the wait the error is Locked. A second hold
// of one place in one process shares the first. Where no lock can be had (no lock directory of
// this user's, a file system without locks), the error is Locked and why says so; a request
// to end during the wait is Interrupted. purpose tells holds of one place for different ends
// apart ("" for writing it, ".draft" for a draft in it).
std::shared_ptr<UserLockFile> holdPlace(const std::filesystem::path& place, int waitMs,
                                        FileError& error, std::string& why,
                                        void (*notice)(void*) = nullptr, void* context = nullptr,
                                        std::string_view purpose = {});

}  // namespace platform::posix
