// Starting the programs this folder runs (spawn_program.hpp).

#include "platform/posix/drive_c/spawn_program.hpp"

#include <cstdlib>

namespace platform::posix {

namespace {

// The words as posix_spawn takes them: a pointer to each, then nullptr.
std::vector<char*> spawnPointers(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    // One place more than there are words, for the closing nullptr: two words make three pointers.
    pointers.reserve(words.size() + 1);
    for (auto& word : words) {
        // Each pointer leads into the string's own buffer, so words must stay alive and unchanged
        // until the spawn call returns.
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

std::vector<std::string> qemuEnvironment() {
    std::vector<std::string> env{"LC_ALL=C"};
    for (const char* name : {"PATH", "TMPDIR"}) {
        // A variable that is not set is left out, not passed on as empty.
        if (const char* value = std::getenv(name)) {
            env.push_back(std::string(name) + "=" + value);
        }
    }
    return env;
}

int spawnInOwnGroup(pid_t& pid, const char* program, bool search,
                    const posix_spawn_file_actions_t& actions, std::vector<std::string>& args,
                    std::vector<std::string>& env) {
    std::vector<char*> argv = spawnPointers(args);
    std::vector<char*> envp = spawnPointers(env);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Without this flag the group number set next is ignored and the child stays in this program's
    // group.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // 0 makes the child's own pid its group: pid 1234 leads group 1234.
    posix_spawnattr_setpgroup(&attributes, 0);
    // The error comes back as the return value, not in errno.
    const int spawned =
        search ? ::posix_spawnp(&pid, program, &actions, &attributes, argv.data(), envp.data())
               : ::posix_spawn(&pid, program, &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    return spawned;
}

}  // namespace platform::posix
