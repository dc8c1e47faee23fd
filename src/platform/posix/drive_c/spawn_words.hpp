#pragma once
// The argument vectors and environments the programs this folder starts (qemu-img,
// qemu-storage-daemon, mtools) get from posix_spawn.

#include <string>
#include <vector>

namespace platform::posix {

// The words as posix_spawn takes them: a pointer to each, then nullptr. They point into words,
// which must outlive them.
std::vector<char*> spawnPointers(std::vector<std::string>& words);

// The environment the qemu programs run in: the C locale, so that their messages are the ones
// this program reads, and PATH and TMPDIR as they are.
std::vector<std::string> qemuEnvironment();

}  // namespace platform::posix
