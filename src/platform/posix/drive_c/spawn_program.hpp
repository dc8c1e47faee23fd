#pragma once
// Starting the programs this folder runs (qemu-img, qemu-storage-daemon, mtools) with
// posix_spawn: an argument vector, never a shell's command line, a given environment, and a
// process group of their own.

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace platform::posix {

// The environment the qemu programs run in: the C locale, so that their messages are the ones
// this program reads, and PATH and TMPDIR as they are.
std::vector<std::string> qemuEnvironment();

// Starts program (found in PATH when search is set) with the argument vector args (args[0]
// its name) and the environment env, its descriptors as actions sets them, in a process group
// of its own: the terminal's signals to this program's group (a hang-up, Ctrl+C) do not reach
// it, and this program decides what becomes of it. 0 with pid set, or the error number.
int spawnInOwnGroup(pid_t& pid, const char* program, bool search,
                    const posix_spawn_file_actions_t& actions, std::vector<std::string>& args,
                    std::vector<std::string>& env);

}  // namespace platform::posix
